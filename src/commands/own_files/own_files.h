#pragma once

// The program's own files: its settings and keep list, its history, its caches, the quarantine
// and the signatures, and the Trash's internals. No cleaning, duplicate or Trash command offers
// them or acts on them, whatever path names them: a path is judged by the folders it really lies
// in (links on the way resolved), each known by its identity, never by its spelling.

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"

namespace brivantor {

// One folder on the way to a path, from the root down.
struct PathStep {
  std::string name;
  platform::FileIdentity identity;
};

// The program's own folders as they are now; gathered once per command, not once per file.
class OwnPlaces {
 public:
  static OwnPlaces gather();
  explicit OwnPlaces(std::vector<platform::FileIdentity> folders) : folders_(std::move(folders)) {}

  // Whether `path` (the system's bytes) is one of the program's own files or folders, or lies in
  // one. A path whose folders cannot be followed holds nothing to act on, and is not judged ours.
  bool holds(const std::string& path) const;
  // Whether the folder of this identity is one of the program's own (a walk leaves it out).
  bool is_own_folder(platform::FileIdentity folder) const;

 private:
  std::vector<platform::FileIdentity> folders_;
};

// The same judgement as OwnPlaces::gather().holds(path), for one path.
bool is_program_own(const std::string& path);

// Whether a path whose folders are `steps` (from the root down, the path itself last when it is a
// folder) lies in one of `own`, or in the Trash at the top of some file system.
bool lies_in_own_place(const std::vector<PathStep>& steps,
                       const std::vector<platform::FileIdentity>& own);

// The folders of `path` from the root down, links resolved, with the path itself last when it
// is a folder; empty when the way cannot be followed.
std::vector<PathStep> real_steps(const std::string& path);

// What a command answers for a path it was asked to act on and left alone for being ours.
inline constexpr std::string_view kOwnPathError = "Fichier de Brivantor lui-même, laissé en place";

}  // namespace brivantor

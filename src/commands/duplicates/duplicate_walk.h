#pragma once

// The files a duplicate search compares: every regular file of at least a given size under the
// roots, found by the one parallel walk (links never followed, kernel folders never entered).
// The program's own folders are left out wherever they are met; below a root, so are the folders
// the search leaves out by default and any folder named as a Trash, since what is there is
// already on its way out.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/own_files/own_files.h"
#include "core/text_arena.h"
#include "fs/keep_rules.h"
#include "platform/file_identity.h"

namespace brivantor {

// One file met by the walk, packed in 32 bytes; its name lives in the walk's arena.
struct WalkedFile {
  const char* name;
  std::uint64_t size;
  std::uint64_t inode;
  std::uint32_t folder;  // index into WalkedFiles::folders
  std::uint16_t name_length;
  std::uint16_t device;  // index into WalkedFiles::devices

  std::string_view name_view() const { return {name, name_length}; }
};
static_assert(sizeof(WalkedFile) == 32, "a walked file costs its name bytes plus 32");

struct WalkedFiles {
  TextArena texts;
  std::vector<std::string_view> folders;  // full paths
  std::vector<std::uint64_t> devices;
  std::deque<WalkedFile> files;
  std::uint64_t unreadable = 0;
  bool cancelled = false;
  // A root that could not be opened or listed, and the system's words: the search has failed.
  std::optional<std::pair<std::string, std::string>> failed_root;

  std::string path_of(const WalkedFile& file) const;
};

struct DuplicateWalkSettings {
  std::vector<std::string> roots;
  std::uint64_t min_size = 1;
  bool same_file_system = true;
  // Left out below a root, never a root itself: folders by identity, and folders by name.
  std::vector<platform::FileIdentity> left_out_folders;
  std::vector<std::string> left_out_names;
  // Left out everywhere, roots included.
  std::shared_ptr<const OwnPlaces> own;
  std::size_t workers = 0;  // 0: one per logical processor
  // What the person keeps: kept folders are left out whole and kept files are never read.
  std::shared_ptr<const KeepRules> keep;
};

struct WalkProgress {
  std::atomic<std::uint64_t> files{0};
  std::atomic<std::uint64_t> bytes{0};
};

struct DuplicateWalkHooks {
  std::function<bool()> cancelled;
  std::function<void(const WalkProgress&)> progress;  // after each folder
};

// Walks every root in turn, up to the first that cannot be opened or listed. A root that lies in
// one of the program's own folders is passed over.
WalkedFiles walk_for_duplicates(const DuplicateWalkSettings& settings,
                                const DuplicateWalkHooks& hooks);

}  // namespace brivantor

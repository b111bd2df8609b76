#pragma once

// Folders read to add up the space of a tree: each regular file with its allocated and apparent
// size and its identity, and no metadata read for anything else. Like `Folder`, nothing here
// follows a link below the start folder.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "platform/folder_listing.h"

namespace brivantor::platform {

struct SpaceEntry {
  std::string_view name;  // valid during the visit only
  EntryKind kind = EntryKind::Other;
  // Regular files only:
  std::uint64_t size = 0;       // apparent size, as a listing reports it
  std::uint64_t allocated = 0;  // what the file system reserved for it, as du counts it
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t links = 1;  // names of the same file: above 1, the file is met more than once
};

// A folder's own facts: where it is mounted and the space of the folder itself (its listing), which
// du counts beside the files below it.
struct SpaceFolderFacts {
  MountIdentity mount;
  std::uint64_t size = 0;       // apparent
  std::uint64_t allocated = 0;  // as du counts it
  FileIdentity identity;        // of the folder itself
};

class SpaceFolder {
 public:
  // The start folder of a walk: a link there is resolved, once. On failure the system's words.
  static Expected<SpaceFolder> open_start(const std::string& path);
  SpaceFolder(SpaceFolder&& other) noexcept;
  SpaceFolder& operator=(SpaceFolder&& other) noexcept;
  SpaceFolder(const SpaceFolder&) = delete;
  SpaceFolder& operator=(const SpaceFolder&) = delete;
  ~SpaceFolder();

  // Fails, with the system's words, on links, on anything that is not a folder and on a folder
  // that cannot be opened.
  Expected<SpaceFolder> open_child(const std::string& name) const;

  // The file system that holds this folder.
  std::optional<std::uint64_t> device() const;
  std::optional<SpaceFolderFacts> facts() const;

  // Told of an entry whose metadata could not be read: its name and the system's words.
  using UnreadableEntry = std::function<void(std::string_view name, const std::string& error)>;

  // Every entry in listing order until `visit` answers false. An entry whose metadata cannot be
  // read goes to `unreadable` instead. Fails with the system's words when the folder cannot be
  // listed, or when the listing breaks off.
  Status list(const std::function<bool(const SpaceEntry&)>& visit,
              const UnreadableEntry& unreadable = {}) const;

 private:
  explicit SpaceFolder(int handle) : handle_(handle) {}
  int handle_ = -1;
};

}  // namespace brivantor::platform

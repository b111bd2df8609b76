#include "platform/folder_space.h"

#include <windows.h>

#include "platform/windows/handles.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {

using windows_side::handle_of;
using windows_side::int_of;
using windows_side::UniqueHandle;

Expected<SpaceFolder> SpaceFolder::open_start(const std::string& path) {
  DWORD error = 0;
  UniqueHandle handle = windows_side::open_folder_path(path, true, error);
  if (!handle.valid()) return Expected<SpaceFolder>::failure(windows_side::error_text(error));
  return SpaceFolder(int_of(handle.release()));
}

SpaceFolder::SpaceFolder(SpaceFolder&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

SpaceFolder& SpaceFolder::operator=(SpaceFolder&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) CloseHandle(handle_of(handle_));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

SpaceFolder::~SpaceFolder() {
  if (handle_ != -1) CloseHandle(handle_of(handle_));
}

Expected<SpaceFolder> SpaceFolder::open_child(const std::string& name) const {
  UniqueHandle child = windows_side::open_plain_child_folder(handle_of(handle_), name);
  if (!child.valid()) {
    return Expected<SpaceFolder>::failure(windows_side::error_text(GetLastError()));
  }
  return SpaceFolder(int_of(child.release()));
}

std::optional<std::uint64_t> SpaceFolder::device() const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle_of(handle_), &info)) return std::nullopt;
  return info.dwVolumeSerialNumber;
}

std::optional<SpaceFolderFacts> SpaceFolder::facts() const {
  // A volume is one mount here; a folder's own listing takes no space of its own to count.
  const auto facts = windows_side::facts_of(handle_of(handle_));
  if (!facts) return std::nullopt;
  return SpaceFolderFacts{MountIdentity{facts->volume, 0}, 0, 0,
                          FileIdentity{facts->volume, facts->index}};
}

Status SpaceFolder::list(const std::function<bool(const SpaceEntry&)>& visit,
                         const UnreadableEntry&) const {
  const HANDLE folder = handle_of(handle_);
  const std::uint64_t volume = device().value_or(0);
  std::string name;
  SpaceEntry entry;
  // The listing carries every entry's metadata: no entry is left unread.
  const bool listed_all =
      windows_side::list_folder(folder, [&](const windows_side::ListedEntry& listed) {
        entry = SpaceEntry{};
        name = utf8_of(listed.name);
        entry.name = name;
        entry.kind = windows_side::kind_of(listed.attributes, listed.reparse_tag);
        if (entry.kind == EntryKind::File) {
          entry.size = listed.size;
          entry.allocated = listed.allocated;
          entry.device = volume;
          entry.inode = listed.index;
          // The listing gives no link count; NTFS hard links are rare outside system folders.
          entry.links = 1;
        }
        return visit(entry);
      });
  if (!listed_all) return Status::failure(windows_side::error_text(GetLastError()));
  return {};
}

}  // namespace brivantor::platform

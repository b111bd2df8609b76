#include "platform/folder_listing.h"

#include <windows.h>

#include "platform/windows/handles.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {
namespace {

using windows_side::handle_of;
using windows_side::int_of;
using windows_side::UniqueHandle;

// Every entry of a listing carries the folder's volume: entries never span volumes, and a
// mounted volume shows as a junction (a link) in its parent.
std::uint64_t volume_of(HANDLE folder) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(folder, &info) ? info.dwVolumeSerialNumber : 0;
}

void fill(FolderEntry& entry, const windows_side::ListedEntry& listed, std::uint64_t volume) {
  entry.kind = windows_side::kind_of(listed.attributes, listed.reparse_tag);
  entry.size = entry.kind == EntryKind::Folder ? 0 : listed.size;
  const UnixTime written = unix_time_of(windows_side::file_time_of(listed.written));
  entry.modified_seconds = written.seconds;
  entry.modified_nanoseconds = written.nanoseconds;
  entry.accessed_seconds = unix_time_of(windows_side::file_time_of(listed.accessed)).seconds;
  entry.read_only = (listed.attributes & FILE_ATTRIBUTE_READONLY) != 0;
  entry.identity = FileIdentity{volume, listed.index};
  // The per-user folders are the user's own; shared folders are told apart by shared_by_all.
  entry.owned_by_user = true;
}

}  // namespace

std::optional<FolderEntry> target_metadata(const std::string& path) {
  return windows_side::entry_at_path(path, 0);
}

std::optional<Folder> Folder::open(const std::string& path) {
  DWORD error = 0;
  UniqueHandle handle = windows_side::open_folder_path(path, false, error);
  if (!handle.valid()) return std::nullopt;
  return Folder(int_of(handle.release()));
}

Folder::Folder(Folder&& other) noexcept : handle_(other.handle_) { other.handle_ = kClosed; }

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (handle_ != kClosed) CloseHandle(handle_of(handle_));
    handle_ = other.handle_;
    other.handle_ = kClosed;
  }
  return *this;
}

Folder::~Folder() {
  if (handle_ != kClosed) CloseHandle(handle_of(handle_));
}

Expected<Folder> Folder::open_child(const std::string& name) const {
  UniqueHandle child = windows_side::open_plain_child_folder(handle_of(handle_), name);
  if (!child.valid()) return Expected<Folder>::failure(windows_side::error_text(GetLastError()));
  return Folder(int_of(child.release()));
}

Status Folder::list(ListDetail, const std::function<bool(const FolderEntry&)>& visit,
                    const UnreadableEntry&) const {
  // The listing carries every entry's metadata, so every detail costs the same and no entry is
  // left unread.
  const HANDLE folder = handle_of(handle_);
  const std::uint64_t volume = volume_of(folder);
  FolderEntry entry;
  const bool listed = windows_side::list_folder(folder, [&](const windows_side::ListedEntry& item) {
    entry = FolderEntry{};
    entry.name = utf8_of(item.name);
    fill(entry, item, volume);
    return visit(entry);
  });
  if (!listed) return Status::failure(windows_side::error_text(GetLastError()));
  return {};
}

namespace {

// Deletes the entry through a handle opened on it, so the entry that was checked is the entry
// that goes. A file is opened sharing nothing, so a file any process holds open, whatever
// sharing that process allows, is in use and stays. A folder is shared: the walk that emptied it
// may still hold it, and one that is not empty refuses the deletion anyway. A read-only file is
// made writable first (Windows refuses to delete it otherwise) and made read-only again when it
// cannot be deleted after all.
// With `examined`, the entry goes only while it is still the file that was examined.
bool delete_entry(HANDLE folder, const std::string& name, bool folder_wanted,
                  const FolderEntry* examined = nullptr) {
  DWORD error = 0;
  UniqueHandle entry = windows_side::open_in_folder(
      folder, name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
      folder_wanted ? windows_side::kShareAll : windows_side::kShareNothing, FILE_OPEN,
      FILE_OPEN_FOR_BACKUP_INTENT, error);
  if (!entry.valid()) {
    SetLastError(error);
    return false;
  }
  const auto facts = windows_side::facts_of(entry.get());
  if (!facts) return false;
  const EntryKind kind = windows_side::kind_of(facts->attributes, facts->reparse_tag);
  if ((kind == EntryKind::Folder) != folder_wanted) {
    SetLastError(folder_wanted ? ERROR_DIRECTORY : ERROR_ACCESS_DENIED);
    return false;
  }
  if (examined != nullptr) {
    FolderEntry now;
    now.kind = kind;
    now.size = facts->size;
    const UnixTime written = unix_time_of(facts->written);
    now.modified_seconds = written.seconds;
    now.modified_nanoseconds = written.nanoseconds;
    now.identity = FileIdentity{facts->volume, facts->index};
    if (!unchanged_since(now, *examined)) {
      SetLastError(ERROR_FILE_INVALID);
      return false;
    }
  }
  FILE_BASIC_INFO basic{};
  const bool read_only = (facts->attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (read_only) {
    basic.FileAttributes = (facts->attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(entry.get(), FileBasicInfo, &basic, sizeof basic)) return false;
  }
  if (windows_side::mark_for_deletion(entry.get())) {
    return true;
  }
  const DWORD failure = GetLastError();
  if (read_only) {
    basic.FileAttributes = facts->attributes;
    SetFileInformationByHandle(entry.get(), FileBasicInfo, &basic, sizeof basic);
  }
  SetLastError(failure);
  return false;
}

}  // namespace

std::optional<std::size_t> Folder::read_start(const std::string& name, char* buffer,
                                              std::size_t size) const {
  DWORD error = 0;
  UniqueHandle file = windows_side::open_in_folder(
      handle_of(handle_), name, FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
      windows_side::kShareAll, FILE_OPEN, FILE_NON_DIRECTORY_FILE, error);
  if (!file.valid()) return std::nullopt;
  const auto facts = windows_side::facts_of(file.get());
  if (!facts || windows_side::kind_of(facts->attributes, facts->reparse_tag) != EntryKind::File) {
    return std::nullopt;
  }
  DWORD read = 0;
  const DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
  if (!ReadFile(file.get(), buffer, wanted, &read, nullptr)) return std::nullopt;
  return static_cast<std::size_t>(read);
}

bool Folder::remove_entry(const std::string& name) const {
  return delete_entry(handle_of(handle_), name, false);
}

bool Folder::remove_entry_as_examined(const FolderEntry& examined) const {
  return delete_entry(handle_of(handle_), examined.name, false, &examined);
}

bool Folder::remove_empty_child(const std::string& name) const {
  // A folder that is not empty refuses the deletion (ERROR_DIR_NOT_EMPTY).
  return delete_entry(handle_of(handle_), name, true);
}

std::optional<MountIdentity> Folder::mount() const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle_of(handle_), &info)) return std::nullopt;
  return MountIdentity{info.dwVolumeSerialNumber, 0};
}

std::optional<FileIdentity> Folder::identity() const {
  const auto facts = windows_side::facts_of(handle_of(handle_));
  if (!facts) return std::nullopt;
  return FileIdentity{facts->volume, facts->index};
}

// Windows folders have no sticky bit: a folder where others may add files protects them with
// its access list, so deleting what the user may delete is what the system allows anyway.
bool Folder::shared_by_all() const { return false; }

std::string resolved_start_folder(const std::string& path) {
  const auto wide = windows_side::wide_path_of(path);
  if (!wide || wide->empty()) return path;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  UniqueHandle handle(CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, windows_side::kShareAll,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return path;
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle.get(), resolved.data(),
                                           static_cast<DWORD>(resolved.size()), VOLUME_NAME_DOS);
  if (length >= resolved.size()) {
    resolved.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle.get(), resolved.data(),
                                       static_cast<DWORD>(resolved.size()), VOLUME_NAME_DOS);
  }
  if (length == 0 || length >= resolved.size()) return path;
  resolved.resize(length);
  // The result reads \\?\C:\...; the plain form is what every other path here looks like.
  if (resolved.starts_with(L"\\\\?\\") && resolved.size() > 6 && resolved[5] == L':') {
    resolved.erase(0, 4);
  }
  return utf8_of(resolved);
}

}  // namespace brivantor::platform

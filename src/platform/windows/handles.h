#pragma once

// Windows-side helpers for handles: entries are opened relative to an open folder handle
// (NtCreateFile with a root folder), so a folder swapped for a junction after it was opened
// changes nothing about what is reached through it.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/folder_listing.h"

namespace brivantor::platform::windows_side {

// The handles kept in the platform's classes as `int`: Windows guarantees that handle values fit
// in 32 bits (they are shared with 32-bit processes).
inline int int_of(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? -1 : static_cast<int>(HandleToLong(handle));
}
inline HANDLE handle_of(std::intptr_t value) {
  return value == -1 ? INVALID_HANDLE_VALUE : LongToHandle(static_cast<long>(value));
}

// Closes the handle it holds when it goes.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(INVALID_HANDLE_VALUE); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  void reset(HANDLE handle) {
    if (valid()) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A single entry name: not empty, no separator, not "." or "..".
bool is_single_name(const std::string& name);

// Opens `name` (one entry) inside `folder` without following a link at it. `options` are the
// NtCreateFile create options added to FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT.
// On failure the handle is invalid and `error` holds the Win32 error code.
UniqueHandle open_in_folder(HANDLE folder, const std::string& name, ACCESS_MASK access, ULONG share,
                            ULONG disposition, ULONG options, DWORD& error);

// Opens the folder at `path` itself (a link there is followed: start folders are the user's
// choice) for listing and opening entries relative to it.
UniqueHandle open_folder_path(const std::string& path, bool follow_link, DWORD& error);

// Access for folders that are listed and whose entries are opened.
constexpr ACCESS_MASK kFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// For deleting: any other open handle of the entry then means "in use".
constexpr ULONG kShareNothing = 0;

struct HandleFacts {
  DWORD attributes = 0;
  DWORD reparse_tag = 0;
  std::uint64_t size = 0;
  std::uint64_t allocated = 0;
  FILETIME written{};
  FILETIME accessed{};
  std::int64_t changed = 0;  // 100 ns units since 1601
  std::uint64_t volume = 0;
  std::uint64_t index = 0;  // see file_index_of
  DWORD links = 1;
};

// A 128-bit file id as the 64-bit index of an identity: the id itself where its upper half is 0
// (NTFS, whose 64-bit ids are unique), else both halves mixed (ReFS, whose 64-bit ids are not).
std::uint64_t file_index_of(const FILE_ID_128& id);
std::optional<HandleFacts> facts_of(HANDLE handle);

// A name-surrogate reparse point (symbolic link, junction, mount point) is a link; any other
// reparse point (cloud placeholders, deduplicated files) is the file or folder it stands for.
EntryKind kind_of(DWORD attributes, DWORD reparse_tag);

// The metadata of the entry at `path`, opened with backup semantics plus `open_flags`
// (FILE_FLAG_OPEN_REPARSE_POINT describes a link itself rather than what it points to).
std::optional<FolderEntry> entry_at_path(const std::string& path, DWORD open_flags);

// Opens the folder `name` inside `folder` for listing. Opened as the entry itself, so a junction
// or directory link put there is refused, not entered.
UniqueHandle open_plain_child_folder(HANDLE folder, const std::string& name);

// Whether a folder's listing entry can be trusted as a folder to enter.
inline bool is_plain_folder(DWORD attributes, DWORD reparse_tag) {
  return kind_of(attributes, reparse_tag) == EntryKind::Folder;
}

// The Win32 code of an NTSTATUS.
DWORD win32_error_of(LONG status);

// Calls `visit` with each entry of the open folder `folder` (restarting from its first entry),
// "." and ".." left out, until it answers false. False when the folder could not be listed.
struct ListedEntry {
  std::wstring_view name;
  DWORD attributes = 0;
  DWORD reparse_tag = 0;
  std::uint64_t size = 0;
  std::uint64_t allocated = 0;
  LARGE_INTEGER written{};
  LARGE_INTEGER accessed{};
  std::uint64_t index = 0;  // see file_index_of
};
template <typename Visit>
bool list_folder(HANDLE folder, Visit visit);
bool list_folder_entries(HANDLE folder, bool (*visit)(const ListedEntry&, void*), void* context);
template <typename Visit>
bool list_folder(HANDLE folder, Visit visit) {
  return list_folder_entries(
      folder,
      [](const ListedEntry& entry, void* context) {
        return (*static_cast<Visit*>(context))(entry);
      },
      &visit);
}

FILETIME file_time_of(const LARGE_INTEGER& value);

// The folder that holds the last name of a path, every folder on the way opened without
// following a link. `error` is a Win32 code when `folder` is not valid.
struct ParentOfPath {
  UniqueHandle folder;
  std::string name;
  DWORD error = ERROR_SUCCESS;
  bool stopped_at_link = false;
  std::string refusal;  // why the path itself was refused (relative, "..", NUL)
};

// `path` is absolute: a drive ("C:\..."), a share ("\\server\share\...") or either behind
// "\\?\". Both separators are accepted.
ParentOfPath open_parent_of(const std::string& path);

// `path` in the form that opens past 260 characters whatever the system's settings:
// "\\?\C:\..." or "\\?\UNC\server\share\...", "/" written as "\" and runs of separators as
// one (the system takes names in that form as written). A relative path, a path with "." or ".."
// names, or one already in a system form ("\\?\", "\\.\") is given back unchanged.
std::string extended_length_path(const std::string& path);

// The wide text of `extended_length_path(path)`, for opening a full path; nullopt when `path` is
// not valid UTF-8.
std::optional<std::wstring> wide_path_of(const std::string& path);

// `relative` names entries below the open `folder`, separated by either separator.
ParentOfPath open_parent_below(UniqueHandle folder, std::string_view relative);

// Deletes the entry open with DELETE access. The name goes at once where the system allows it
// (POSIX semantics, Windows 10 and later), else when the last handle to it closes. On failure
// GetLastError() tells why.
bool mark_for_deletion(HANDLE entry);

// The text of a Win32 error code as the platform's errors give it.
std::string error_text(DWORD code);

}  // namespace brivantor::platform::windows_side

#include "platform/windows/handles.h"

#include <winternl.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "platform/windows/wide_text.h"

namespace brivantor::platform::windows_side {

bool is_single_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string::npos && name.find('\0') == std::string::npos;
}

DWORD win32_error_of(LONG status) { return RtlNtStatusToDosError(status); }

UniqueHandle open_in_folder(HANDLE folder, const std::string& name, ACCESS_MASK access, ULONG share,
                            ULONG disposition, ULONG options, DWORD& error) {
  error = ERROR_SUCCESS;
  const auto wide = is_single_name(name) ? wide_of(name) : std::nullopt;
  if (!wide || wide->size() * sizeof(wchar_t) > 0xFFFE) {
    error = ERROR_INVALID_NAME;
    return UniqueHandle();
  }
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(wide->c_str());
  text.Length = static_cast<USHORT>(wide->size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK status_block{};
  HANDLE handle = INVALID_HANDLE_VALUE;
  const NTSTATUS status =
      NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &status_block, nullptr,
                   FILE_ATTRIBUTE_NORMAL, share, disposition,
                   options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (status < 0) {
    error = win32_error_of(status);
    return UniqueHandle();
  }
  return UniqueHandle(handle);
}

UniqueHandle open_folder_path(const std::string& path, bool follow_link, DWORD& error) {
  error = ERROR_SUCCESS;
  const auto wide = wide_path_of(path);
  if (!wide || wide->empty()) {
    error = ERROR_INVALID_NAME;
    return UniqueHandle();
  }
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE handle =
      CreateFileW(wide->c_str(), kFolderAccess, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return UniqueHandle();
  }
  UniqueHandle owned(handle);
  const auto facts = facts_of(handle);
  if (!facts || !is_plain_folder(facts->attributes, facts->reparse_tag)) {
    error = ERROR_DIRECTORY;
    return UniqueHandle();
  }
  return owned;
}

std::optional<HandleFacts> facts_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  HandleFacts facts;
  facts.attributes = info.dwFileAttributes;
  facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  facts.written = info.ftLastWriteTime;
  facts.accessed = info.ftLastAccessTime;
  facts.volume = info.dwVolumeSerialNumber;
  facts.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  // The 128-bit id where the file system gives one (ReFS needs it; on NTFS it is the same id).
  FILE_ID_INFO id{};
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    facts.index = file_index_of(id.FileId);
  }
  facts.links = info.nNumberOfLinks;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if ((facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
    facts.reparse_tag = tag.ReparseTag;
  }
  FILE_STANDARD_INFO standard{};
  facts.allocated =
      GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)
          ? static_cast<std::uint64_t>(standard.AllocationSize.QuadPart)
          : facts.size;
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    facts.changed = basic.ChangeTime.QuadPart;
  }
  return facts;
}

EntryKind kind_of(DWORD attributes, DWORD reparse_tag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparse_tag)) {
    return EntryKind::Link;
  }
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Other;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
}

namespace {

// The listing classes, best first. The extended one carries 128-bit file ids (unique on ReFS,
// where 64-bit ids are not); some file systems (network shares among them) refuse the classes
// with ids, and the last one has none: each entry's id is then read from the entry itself.
struct ListingClass {
  FILE_INFO_BY_HANDLE_CLASS restart;
  FILE_INFO_BY_HANDLE_CLASS next;
};
constexpr ListingClass kListingClasses[]{
    {FileIdExtdDirectoryRestartInfo, FileIdExtdDirectoryInfo},
    {FileIdBothDirectoryRestartInfo, FileIdBothDirectoryInfo},
    {FileFullDirectoryRestartInfo, FileFullDirectoryInfo},
};

bool class_refused(DWORD code) {
  return code == ERROR_INVALID_PARAMETER || code == ERROR_NOT_SUPPORTED ||
         code == ERROR_INVALID_FUNCTION || code == ERROR_INVALID_LEVEL ||
         code == ERROR_CALL_NOT_IMPLEMENTED;
}

// Reads the fields all three classes share (they agree up to EaSize) and the id of each.
template <typename Info>
ListedEntry listed_from(const Info& raw) {
  ListedEntry entry;
  entry.name = std::wstring_view(raw.FileName, raw.FileNameLength / sizeof(wchar_t));
  entry.attributes = raw.FileAttributes;
  entry.size = static_cast<std::uint64_t>(raw.EndOfFile.QuadPart);
  entry.allocated = static_cast<std::uint64_t>(raw.AllocationSize.QuadPart);
  entry.written = raw.LastWriteTime;
  entry.accessed = raw.LastAccessTime;
  // Where no tag field exists, the listing gives a reparse point's tag where extended
  // attributes would be.
  if ((raw.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) entry.reparse_tag = raw.EaSize;
  return entry;
}

ListedEntry listed_from_extended(const FILE_ID_EXTD_DIR_INFO& raw) {
  ListedEntry entry = listed_from(raw);
  entry.reparse_tag =
      (raw.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? raw.ReparsePointTag : 0;
  entry.index = file_index_of(raw.FileId);
  return entry;
}

}  // namespace

std::uint64_t file_index_of(const FILE_ID_128& id) {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::memcpy(&low, id.Identifier, sizeof low);
  std::memcpy(&high, id.Identifier + sizeof low, sizeof high);
  if (high == 0) return low;
  // A 64-bit mix (splitmix64's finaliser) of both halves.
  std::uint64_t mixed = low ^ (high * 0x9E3779B97F4A7C15ULL);
  mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
  mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
  return mixed ^ (mixed >> 31);
}

bool list_folder_entries(HANDLE folder, bool (*visit)(const ListedEntry&, void*), void* context) {
  // Large enough for hundreds of entries a call.
  std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
  const auto buffer_bytes = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
  std::size_t level = 0;
  while (!GetFileInformationByHandleEx(folder, kListingClasses[level].restart, buffer.data(),
                                       buffer_bytes)) {
    const DWORD code = GetLastError();
    if (code == ERROR_NO_MORE_FILES) return true;
    if (!class_refused(code) || ++level == std::size(kListingClasses)) return false;
  }
  for (;;) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      ListedEntry entry;
      ULONG next = 0;
      if (level == 0) {
        const auto* raw = reinterpret_cast<const FILE_ID_EXTD_DIR_INFO*>(bytes);
        entry = listed_from_extended(*raw);
        next = raw->NextEntryOffset;
      } else if (level == 1) {
        const auto* raw = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
        entry = listed_from(*raw);
        entry.index = static_cast<std::uint64_t>(raw->FileId.QuadPart);
        next = raw->NextEntryOffset;
      } else {
        const auto* raw = reinterpret_cast<const FILE_FULL_DIR_INFO*>(bytes);
        entry = listed_from(*raw);
        next = raw->NextEntryOffset;
      }
      if (entry.name != L"." && entry.name != L"..") {
        if (level == 2) {
          // No id in this listing: the entry's own, as its handle gives it.
          DWORD error = 0;
          const UniqueHandle opened =
              open_in_folder(folder, utf8_of(entry.name), FILE_READ_ATTRIBUTES, kShareAll,
                             FILE_OPEN, FILE_OPEN_FOR_BACKUP_INTENT, error);
          const auto facts = opened.valid() ? facts_of(opened.get()) : std::nullopt;
          if (facts) entry.index = facts->index;
        }
        if (!visit(entry, context)) return true;
      }
      if (next == 0) break;
      bytes += next;
    }
    if (!GetFileInformationByHandleEx(folder, kListingClasses[level].next, buffer.data(),
                                      buffer_bytes)) {
      return GetLastError() == ERROR_NO_MORE_FILES;
    }
  }
}

bool mark_for_deletion(HANDLE entry) {
  // FileDispositionInfoEx, which the headers only name for later targets than the one set here.
  constexpr auto kDispositionEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
  DWORD at_once = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS;
  if (SetFileInformationByHandle(entry, kDispositionEx, &at_once, sizeof at_once)) {
    return true;
  }
  const DWORD code = GetLastError();
  if (code != ERROR_INVALID_PARAMETER && code != ERROR_NOT_SUPPORTED &&
      code != ERROR_INVALID_FUNCTION && code != ERROR_CALL_NOT_IMPLEMENTED) {
    return false;
  }
  FILE_DISPOSITION_INFO on_close{TRUE};
  return SetFileInformationByHandle(entry, FileDispositionInfo, &on_close, sizeof on_close) != 0;
}

FILETIME file_time_of(const LARGE_INTEGER& value) {
  return FILETIME{static_cast<DWORD>(value.QuadPart & 0xFFFFFFFF),
                  static_cast<DWORD>(static_cast<std::uint64_t>(value.QuadPart) >> 32)};
}

std::optional<FolderEntry> entry_at_path(const std::string& path, DWORD open_flags) {
  const auto wide = wide_path_of(path);
  if (!wide || wide->empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  UniqueHandle handle(CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | open_flags, nullptr));
  if (!handle.valid()) return std::nullopt;
  const auto facts = facts_of(handle.get());
  if (!facts) return std::nullopt;
  FolderEntry entry;
  entry.name = path.substr(path.find_last_of("/\\") + 1);
  entry.kind = kind_of(facts->attributes, facts->reparse_tag);
  entry.size = entry.kind == EntryKind::Folder ? 0 : facts->size;
  const UnixTime written = unix_time_of(facts->written);
  entry.modified_seconds = written.seconds;
  entry.modified_nanoseconds = written.nanoseconds;
  entry.accessed_seconds = unix_time_of(facts->accessed).seconds;
  entry.read_only = (facts->attributes & FILE_ATTRIBUTE_READONLY) != 0;
  entry.identity = FileIdentity{facts->volume, facts->index};
  entry.owned_by_user = true;
  return entry;
}

UniqueHandle open_plain_child_folder(HANDLE folder, const std::string& name) {
  DWORD error = 0;
  UniqueHandle child = open_in_folder(folder, name, kFolderAccess, kShareAll, FILE_OPEN,
                                      FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT, error);
  if (!child.valid()) return child;
  const auto facts = facts_of(child.get());
  if (!facts || !is_plain_folder(facts->attributes, facts->reparse_tag)) return UniqueHandle();
  return child;
}

}  // namespace brivantor::platform::windows_side

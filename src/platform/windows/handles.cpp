#include "platform/windows/handles.h"

#include <winternl.h>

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
  const auto wide = wide_of(path);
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

bool list_folder_entries(HANDLE folder, bool (*visit)(const ListedEntry&, void*), void* context) {
  // Large enough for hundreds of entries a call.
  std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(folder, kind, buffer.data(),
                                      static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t)))) {
      return GetLastError() == ERROR_NO_MORE_FILES;
    }
    kind = FileIdBothDirectoryInfo;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto* raw = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
      ListedEntry entry;
      entry.name = std::wstring_view(raw->FileName, raw->FileNameLength / sizeof(wchar_t));
      if (entry.name != L"." && entry.name != L"..") {
        entry.attributes = raw->FileAttributes;
        // For a reparse point the listing gives its tag where extended attributes would be.
        entry.reparse_tag =
            (raw->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? raw->EaSize : 0;
        entry.size = static_cast<std::uint64_t>(raw->EndOfFile.QuadPart);
        entry.allocated = static_cast<std::uint64_t>(raw->AllocationSize.QuadPart);
        entry.written = raw->LastWriteTime;
        entry.accessed = raw->LastAccessTime;
        entry.index = static_cast<std::uint64_t>(raw->FileId.QuadPart);
        if (!visit(entry, context)) return true;
      }
      if (raw->NextEntryOffset == 0) break;
      bytes += raw->NextEntryOffset;
    }
  }
}

FILETIME file_time_of(const LARGE_INTEGER& value) {
  return FILETIME{static_cast<DWORD>(value.QuadPart & 0xFFFFFFFF),
                  static_cast<DWORD>(static_cast<std::uint64_t>(value.QuadPart) >> 32)};
}

}  // namespace brivantor::platform::windows_side

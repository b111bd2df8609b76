#include "support/windows_fixture.h"

#include <winioctl.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/uuid.h"
#include "platform/windows/wide_text.h"

namespace brivantor::windows_testing {
namespace {

using platform::utf8_of;
using platform::wide_of;

void make_folders(const std::wstring& folder) {
  const auto separator = folder.find_last_of(L'\\');
  if (separator != std::wstring::npos && separator > 2) make_folders(folder.substr(0, separator));
  CreateDirectoryW(folder.c_str(), nullptr);
}

void remove_tree(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
          (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        remove_tree(path);
      } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveDirectoryW(path.c_str());
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

TempFolder::TempFolder() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  std::string folder = utf8_of(std::wstring_view(base, length));
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  path_ = folder + "\\brivantor-test-" + platform::random_uuid();
  make_folders(*wide_of(path_));
}

TempFolder::~TempFolder() { remove_tree(*wide_of(path_)); }

std::string TempFolder::at(const std::string& relative) const {
  std::string path = path_ + "\\" + relative;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string TempFolder::write(const std::string& relative, const std::string& content) const {
  const std::string path = at(relative);
  const std::wstring wide = *wide_of(path);
  make_folders(wide.substr(0, wide.find_last_of(L'\\')));
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
  }
  return path;
}

std::string TempFolder::folder(const std::string& relative) const {
  const std::string path = at(relative);
  make_folders(*wide_of(path));
  return path;
}

bool exists(const std::string& path) {
  return GetFileAttributesW(wide_of(path)->c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool set_read_only(const std::string& path) {
  return SetFileAttributesW(wide_of(path)->c_str(), FILE_ATTRIBUTE_READONLY) != 0;
}

std::optional<std::uint64_t> allocated_size(const std::string& path) {
  const HANDLE file = CreateFileW(wide_of(path)->c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  FILE_STANDARD_INFO standard{};
  const bool read =
      GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard);
  CloseHandle(file);
  if (!read) return std::nullopt;
  return static_cast<std::uint64_t>(standard.AllocationSize.QuadPart);
}

HeldOpen::HeldOpen(const std::string& path, DWORD share)
    : handle_(CreateFileW(wide_of(path)->c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}

HeldOpen::~HeldOpen() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

ScopedEnv::ScopedEnv(const std::wstring& name, const std::optional<std::wstring>& value)
    : name_(name) {
  if (const wchar_t* old = _wgetenv(name.c_str())) before_ = old;
  _wputenv_s(name.c_str(), value ? value->c_str() : L"");
}

ScopedEnv::~ScopedEnv() { _wputenv_s(name_.c_str(), before_ ? before_->c_str() : L""); }

bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace brivantor::windows_testing

namespace brivantor::windows_testing {

bool make_junction(const std::string& link, const std::string& target) {
  const std::wstring wide_link = *platform::wide_of(link);
  const std::wstring substitute = L"\\??\\" + *platform::wide_of(target);
  const std::wstring print = *platform::wide_of(target);
  if (!CreateDirectoryW(wide_link.c_str(), nullptr)) return false;
  HANDLE folder = CreateFileW(wide_link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  // The mount point layout of a reparse buffer: tag, sizes, then both names one after the other.
  const std::size_t names = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
  std::vector<unsigned char> buffer(8 + 8 + names);
  auto put16 = [&](std::size_t at, std::size_t value) {
    buffer[at] = static_cast<unsigned char>(value & 0xFF);
    buffer[at + 1] = static_cast<unsigned char>(value >> 8);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buffer.data(), &tag, sizeof tag);
  put16(4, 8 + names);
  put16(8, 0);
  put16(10, substitute.size() * sizeof(wchar_t));
  put16(12, (substitute.size() + 1) * sizeof(wchar_t));
  put16(14, print.size() * sizeof(wchar_t));
  std::memcpy(buffer.data() + 16, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
  std::memcpy(buffer.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.c_str(),
              (print.size() + 1) * sizeof(wchar_t));
  DWORD returned = 0;
  const bool made =
      DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(),
                      static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr) != 0;
  CloseHandle(folder);
  if (!made) {
    RemoveDirectoryW(wide_link.c_str());
    return false;
  }
  // Wine accepts some reparse requests without making a link: only a tagged folder counts.
  const DWORD attributes = GetFileAttributesW(wide_link.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace brivantor::windows_testing

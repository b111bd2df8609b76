#include "platform/autostart.h"

// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>

#include "platform/platform.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {
namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kUserRunKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kMachineRunKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where the system keeps the machine's Run key for 32-bit programs.
constexpr const char* kMachineRunKey32 =
    "HKLM\\Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";

constexpr DWORD kLongestValueName = 16383;
constexpr std::size_t kValueLimit = 1 << 20;

class OpenKey {
 public:
  // `view` picks the 64-bit or the 32-bit programs' copy of a machine key.
  OpenKey(HKEY root, REGSAM access, REGSAM view = KEY_WOW64_64KEY) {
    status_ = ::RegOpenKeyExW(root, kRunKey, 0, access | view, &key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() {
    if (status_ == ERROR_SUCCESS) ::RegCloseKey(key_);
  }
  HKEY get() const { return key_; }
  LSTATUS status() const { return status_; }

 private:
  HKEY key_ = nullptr;
  LSTATUS status_ = ERROR_INVALID_HANDLE;
};

std::optional<std::string> known_folder(const KNOWNFOLDERID& id) {
  wchar_t* path = nullptr;
  const HRESULT found = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
  std::optional<std::string> folder;
  if (SUCCEEDED(found) && path != nullptr && path[0] != L'\0') {
    folder = utf8_of(path);
  }
  ::CoTaskMemFree(path);
  return folder;
}

// A value's text without the terminating NULs the registry may or may not hold.
std::wstring value_text(const std::vector<BYTE>& data, DWORD size) {
  std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
  const auto end = text.find(L'\0');
  if (end != std::wstring::npos) text.resize(end);
  return text;
}

// The text values of one Run key, in the registry's order. The unnamed default value starts
// nothing and has no name to disable it by.
void gather_run_key(HKEY root, REGSAM view, const char* key_name,
                    std::vector<AutostartEntry>& entries) {
  const OpenKey key(root, KEY_QUERY_VALUE, view);
  if (key.status() != ERROR_SUCCESS) return;
  DWORD longest_name = 0;
  DWORD longest_data = 0;
  if (::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &longest_name, &longest_data, nullptr, nullptr) != ERROR_SUCCESS) {
    return;
  }
  std::wstring name(longest_name + 1, L'\0');
  std::vector<BYTE> data(longest_data + sizeof(wchar_t));
  for (DWORD index = 0;; ++index) {
    DWORD name_length = static_cast<DWORD>(name.size());
    DWORD data_size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LSTATUS read = ::RegEnumValueW(key.get(), index, name.data(), &name_length, nullptr,
                                         &type, data.data(), &data_size);
    if (read == ERROR_NO_MORE_ITEMS) break;
    if (read == ERROR_MORE_DATA) {
      // A value written since the key was measured: read this index again with more room, up to
      // a size no command line has.
      if (data.size() >= kValueLimit) continue;
      name.resize(kLongestValueName + 1);
      data.resize(std::min(data.size() * 2 + 1024, kValueLimit));
      --index;
      continue;
    }
    if (read != ERROR_SUCCESS) break;
    if (name_length == 0 || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
    entries.push_back(AutostartEntry{utf8_of(std::wstring_view(name.data(), name_length)),
                                     utf8_of(value_text(data, data_size)), key_name});
  }
}

// Every file of a Startup folder is opened at sign-in, save the folder's own settings file.
void gather_folder(const std::string& folder_path, std::vector<AutostartEntry>& entries) {
  const auto folder = Folder::open(folder_path);
  if (!folder) return;
  folder->list(ListDetail::FileMetadata, [&](const FolderEntry& item) {
    if (item.kind != EntryKind::File) return true;
    if (::CompareStringOrdinal(wide_of(item.name).value_or(L"").c_str(), -1, L"desktop.ini", -1,
                               TRUE) == CSTR_EQUAL) {
      return true;
    }
    const std::string file = folder_path + "\\" + item.name;
    const auto dot = item.name.rfind('.');
    const std::string name =
        dot == 0 || dot == std::string::npos ? item.name : item.name.substr(0, dot);
    // The system's own listing names the file, not its path, as what the entry starts.
    entries.push_back(AutostartEntry{name, item.name, file});
    return true;
  });
}

}  // namespace

AutostartFolders autostart_folders() {
  AutostartFolders folders;
  folders.user = known_folder(FOLDERID_Startup);
  if (auto common = known_folder(FOLDERID_CommonStartup)) folders.system.push_back(*common);
  return folders;
}

std::vector<AutostartEntry> autostart_entries(const AutostartFolders& folders) {
  std::vector<AutostartEntry> entries;
  gather_run_key(HKEY_CURRENT_USER, KEY_WOW64_64KEY, kUserRunKey, entries);
  gather_run_key(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, kMachineRunKey, entries);
  gather_run_key(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, kMachineRunKey32, entries);
  if (folders.user) gather_folder(*folders.user, entries);
  for (const std::string& folder : folders.system) gather_folder(folder, entries);
  return entries;
}

Status hide_autostart_entry(const AutostartFolders&, const std::string& name) {
  // The name goes to the registry exactly as given: a NUL or a malformed byte would make it name
  // another value, and the empty name is the key's default value.
  const auto value = wide_of(name);
  if (!value || value->empty()) return Status::failure(system_message(ERROR_INVALID_NAME));
  const OpenKey key(HKEY_CURRENT_USER, KEY_QUERY_VALUE | KEY_SET_VALUE);
  if (key.status() != ERROR_SUCCESS) {
    return Status::failure(system_message(static_cast<DWORD>(key.status())));
  }
  // Only what the listing shows may go: a value that holds no command line is no startup entry.
  DWORD type = 0;
  const LSTATUS found =
      ::RegQueryValueExW(key.get(), value->c_str(), nullptr, &type, nullptr, nullptr);
  if (found != ERROR_SUCCESS) {
    return Status::failure(system_message(static_cast<DWORD>(found)));
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    return Status::failure(system_message(ERROR_FILE_NOT_FOUND));
  }
  const LSTATUS removed = ::RegDeleteValueW(key.get(), value->c_str());
  if (removed != ERROR_SUCCESS) {
    return Status::failure(system_message(static_cast<DWORD>(removed)));
  }
  return {};
}

}  // namespace brivantor::platform

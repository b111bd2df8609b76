#include "platform/autostart.h"

// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/folder_listing.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {
namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kUserRunKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kMachineRunKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where the system keeps the machine's Run key for 32-bit programs.
constexpr const char* kMachineRunKey32 =
    "HKLM\\Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";

// Where Windows (Task Manager, the Settings app) records that an entry is switched off: one
// binary value per entry, named as the Run value or the Startup folder's file, beside the entry's
// own root. Its first byte is odd (03) when the entry is disabled, even (02) when enabled; a
// missing value means enabled. The entry itself is never touched, so switching back is possible.
constexpr const wchar_t* kApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\";
constexpr BYTE kDisabledMark = 0x03;
constexpr BYTE kEnabledMark = 0x02;

constexpr DWORD kLongestValueName = 16383;
constexpr std::size_t kValueLimit = 1 << 20;

class OpenKey {
 public:
  // `view` picks the 64-bit or the 32-bit programs' copy of a machine key.
  OpenKey(HKEY root, const std::wstring& path, REGSAM access, REGSAM view = KEY_WOW64_64KEY,
          bool create = false) {
    status_ = create ? ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, access | view, nullptr,
                                         &key_, nullptr)
                     : ::RegOpenKeyExW(root, path.c_str(), 0, access | view, &key_);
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

// Where one entry's switch lives.
struct Approval {
  HKEY root = HKEY_CURRENT_USER;
  const wchar_t* list = L"Run";  // "Run", "Run32" or "StartupFolder"
  std::wstring value;            // the Run value's name or the Startup folder's file name
};

struct Listed {
  AutostartEntry entry;
  Approval approval;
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

bool approved(const Approval& approval) {
  const OpenKey key(approval.root, std::wstring(kApprovedKey) + approval.list, KEY_QUERY_VALUE);
  if (key.status() != ERROR_SUCCESS) return true;
  std::array<BYTE, 64> data{};
  DWORD size = static_cast<DWORD>(data.size());
  DWORD type = 0;
  const LSTATUS read =
      ::RegQueryValueExW(key.get(), approval.value.c_str(), nullptr, &type, data.data(), &size);
  if (read != ERROR_SUCCESS || type != REG_BINARY || size == 0) return true;
  return (data[0] & 1) == 0;
}

// The text values of one Run key, in the registry's order. The unnamed default value starts
// nothing and has no name to disable it by.
void gather_run_key(HKEY root, REGSAM view, const char* key_name, const wchar_t* approval_list,
                    std::vector<Listed>& entries) {
  const OpenKey key(root, kRunKey, KEY_QUERY_VALUE, view);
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
    const std::wstring value_name(name.data(), name_length);
    Listed listed{
        AutostartEntry{utf8_of(value_name), utf8_of(value_text(data, data_size)), key_name},
        Approval{root, approval_list, value_name}};
    listed.entry.enabled = approved(listed.approval);
    listed.entry.system_wide = root == HKEY_LOCAL_MACHINE;
    entries.push_back(std::move(listed));
  }
}

// Every file of a Startup folder is opened at sign-in, save the folder's own settings file.
void gather_folder(const std::string& folder_path, HKEY approval_root,
                   std::vector<Listed>& entries) {
  const auto folder = Folder::open(folder_path);
  if (!folder) return;
  folder->list(ListDetail::FileMetadata, [&](const FolderEntry& item) {
    if (item.kind != EntryKind::File) return true;
    const auto wide_name = wide_of(item.name);
    if (!wide_name) return true;
    if (::CompareStringOrdinal(wide_name->c_str(), -1, L"desktop.ini", -1, TRUE) == CSTR_EQUAL) {
      return true;
    }
    const std::string file = folder_path + "\\" + item.name;
    const auto dot = item.name.rfind('.');
    const std::string name =
        dot == 0 || dot == std::string::npos ? item.name : item.name.substr(0, dot);
    // The system's own listing names the file, not its path, as what the entry starts; quoted,
    // since the name may hold spaces.
    Listed listed{AutostartEntry{name, "\"" + item.name + "\"", file},
                  Approval{approval_root, L"StartupFolder", *wide_name}};
    listed.entry.enabled = approved(listed.approval);
    listed.entry.system_wide = approval_root == HKEY_LOCAL_MACHINE;
    entries.push_back(std::move(listed));
    return true;
  });
}

std::vector<Listed> listed_entries(const AutostartFolders& folders) {
  std::vector<Listed> entries;
  gather_run_key(HKEY_CURRENT_USER, KEY_WOW64_64KEY, kUserRunKey, L"Run", entries);
  gather_run_key(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, kMachineRunKey, L"Run", entries);
  gather_run_key(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, kMachineRunKey32, L"Run32", entries);
  if (folders.user) gather_folder(*folders.user, HKEY_CURRENT_USER, entries);
  for (const std::string& folder : folders.system) {
    gather_folder(folder, HKEY_LOCAL_MACHINE, entries);
  }
  return entries;
}

// Writes the switch as Windows does: the mark, then (when switched off) the time it was.
LSTATUS write_switch(const Approval& approval, BYTE mark) {
  const OpenKey key(approval.root, std::wstring(kApprovedKey) + approval.list, KEY_SET_VALUE,
                    KEY_WOW64_64KEY, true);
  if (key.status() != ERROR_SUCCESS) return key.status();
  std::array<BYTE, 12> data{mark};
  if (mark == kDisabledMark) {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    std::memcpy(data.data() + 4, &now, sizeof now);
  }
  return ::RegSetValueExW(key.get(), approval.value.c_str(), 0, REG_BINARY, data.data(),
                          static_cast<DWORD>(data.size()));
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
  for (Listed& listed : listed_entries(folders)) entries.push_back(std::move(listed.entry));
  return entries;
}

namespace {

Status switch_entry(const AutostartFolders& folders, const std::string& name, BYTE mark) {
  // Only what the listing shows may be switched off, compared as exact bytes: a NUL or a
  // malformed byte never reaches the registry as another name, and the empty name (a key's
  // default value) and values that hold no command line are never listed.
  bool found = false;
  for (const Listed& listed : listed_entries(folders)) {
    if (listed.entry.name != name) continue;
    found = true;
    // Entries of the whole machine need an administrator: the system's refusal is the answer.
    const LSTATUS written = write_switch(listed.approval, mark);
    if (written != ERROR_SUCCESS)
      return Status::failure(system_message(static_cast<DWORD>(written)));
  }
  if (!found) return Status::failure(system_message(ERROR_FILE_NOT_FOUND));
  return {};
}

}  // namespace

Status hide_autostart_entry(const AutostartFolders& folders, const std::string& name) {
  return switch_entry(folders, name, kDisabledMark);
}

Status show_autostart_entry(const AutostartFolders& folders, const std::string& name) {
  return switch_entry(folders, name, kEnabledMark);
}

std::string command_program(const std::string& command) {
  // As Windows reads the program of a command line: a quoted path runs to the closing quote
  // (spaces included, quotes left out), anything else to the first blank.
  const auto first = command.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  if (command[first] == '"') {
    const auto close = command.find('"', first + 1);
    return command.substr(first + 1,
                          close == std::string::npos ? std::string::npos : close - first - 1);
  }
  const auto end = command.find_first_of(" \t", first);
  return command.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

}  // namespace brivantor::platform

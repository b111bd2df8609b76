#include <windows.h>
// windows.h first: the shell headers need its types.
#include <shlobj.h>

#include <cwchar>

#include "platform/cache_files.h"
#include "platform/folders.h"
#include "platform/windows/environment.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {

namespace windows_side {

std::optional<std::string> environment_value(const char* name) {
  const auto wide_name = wide_of(name);
  if (!wide_name) return std::nullopt;
  const wchar_t* value = _wgetenv(wide_name->c_str());
  if (value == nullptr) return std::nullopt;
  return utf8_of(value);
}

std::optional<std::string> known_folder(const GUID& id) {
  wchar_t* path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
  std::optional<std::string> folder;
  if (SUCCEEDED(result) && path != nullptr && path[0] != L'\0') folder = utf8_of(path);
  CoTaskMemFree(path);
  return folder;
}

}  // namespace windows_side

namespace {

using windows_side::environment_value;
using windows_side::known_folder;

std::optional<UserFolder> named_or_own(const char* name, const GUID& own) {
  bool invalid = false;
  if (auto value = environment_folder(name, invalid)) return UserFolder{*value, true};
  if (invalid) return std::nullopt;
  auto folder = known_folder(own);
  if (!folder) return std::nullopt;
  return UserFolder{*folder, false};
}

}  // namespace

std::optional<std::string> home_folder() {
  if (auto profile = known_folder(FOLDERID_Profile)) return profile;
  return environment_value("USERPROFILE");
}

std::optional<std::string> local_app_data_folder() {
  bool invalid = false;
  if (auto value = environment_folder("LOCALAPPDATA", invalid)) return value;
  return known_folder(FOLDERID_LocalAppData);
}

std::vector<std::pair<std::string, std::string>> definition_folders() {
  std::vector<std::pair<std::string, std::string>> folders;
  if (auto home = home_folder()) folders.emplace_back("HOME", *home);
  if (auto local = local_data_folder()) folders.emplace_back("LOCALAPPDATA", local->path);
  if (auto roaming = roaming_data_folder()) folders.emplace_back("APPDATA", roaming->path);
  if (auto temp = temp_folder()) folders.emplace_back("TEMP", temp->path);
  return folders;
}

std::string system_drive() {
  const auto drive = environment_value("SystemDrive");
  if (drive && drive->size() == 2 && (*drive)[1] == ':') return *drive + "\\";
  return "C:\\";
}

std::optional<std::string> system_log_folder() {
  const auto windows = known_folder(FOLDERID_Windows);
  if (!windows) return std::nullopt;
  return *windows + "\\Logs";
}

// The recycle bin keeps each user's files under a folder named by their security identifier on
// every drive; the system drive's is the one the cleaner reports.
std::optional<std::string> recycle_bin_folder() { return system_drive() + "$Recycle.Bin"; }

std::string system_signature_folder() {
  const auto data = known_folder(FOLDERID_ProgramData);
  return data ? *data + "\\ClamAV" : std::string("C:\\ProgramData\\ClamAV");
}

std::optional<std::string> environment_folder(const char* name, bool& invalid) {
  invalid = false;
  const auto wide_name = wide_of(name);
  if (!wide_name) return std::nullopt;
  const wchar_t* value = _wgetenv(wide_name->c_str());
  if (value == nullptr || value[0] == L'\0') return std::nullopt;
  // Unpaired surrogates have no UTF-8 form: such a value cannot name a folder faithfully.
  const std::size_t length = std::wcslen(value);
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value, static_cast<int>(length), nullptr,
                          0, nullptr, nullptr) == 0) {
    invalid = true;
    return std::nullopt;
  }
  return utf8_of(std::wstring_view(value, length));
}

std::optional<UserFolder> temp_folder() {
  bool invalid = false;
  // Windows always sets TEMP: installers unpack there and run from it while they work.
  if (auto value = environment_folder("TEMP", invalid)) return UserFolder{*value, true, true};
  if (invalid) return std::nullopt;
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  std::string folder = utf8_of(std::wstring_view(buffer, length));
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return UserFolder{folder, false, true};
}

std::optional<UserFolder> roaming_data_folder() {
  return named_or_own("APPDATA", FOLDERID_RoamingAppData);
}

std::optional<UserFolder> local_data_folder() {
  return named_or_own("LOCALAPPDATA", FOLDERID_LocalAppData);
}

// Logs a program keeps for itself live in the local application data on Windows.
std::optional<std::string> state_folder() { return local_app_data_folder(); }

std::optional<std::string> program_cache_folder() {
  const auto data = local_app_data_folder();
  if (!data) return std::nullopt;
  return *data + "\\brivantor";
}

}  // namespace brivantor::platform

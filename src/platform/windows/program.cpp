#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <vector>

#include "platform/processes.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {

std::optional<std::string> program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() > 32768) return std::nullopt;
    path.resize(path.size() * 2);
  }
  const auto separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return std::nullopt;
  return utf8_of(std::wstring_view(path).substr(0, separator));
}

ModuleEntry load_module_entry(const std::string& path, const std::string& name) {
  ModuleEntry entry;
  const auto wide = wide_of(path);
  if (!wide) {
    entry.error = "invalid module path";
    return entry;
  }
  // The module's own folder first for its dependencies, never the current folder.
  HMODULE module = LoadLibraryExW(
      wide->c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module == nullptr) {
    entry.error = system_message(GetLastError());
    return entry;
  }
  entry.loaded = true;
  entry.address = reinterpret_cast<void*>(GetProcAddress(module, name.c_str()));
  if (entry.address == nullptr) entry.error = system_message(GetLastError());
  return entry;
}

bool set_environment_variable(const std::string& name, const std::string& value, bool replace) {
  const auto wide_name = wide_of(name);
  const auto wide_value = wide_of(value);
  if (!wide_name || !wide_value || wide_name->empty() ||
      wide_name->find(L'=') != std::wstring::npos) {
    return false;
  }
  if (!replace && _wgetenv(wide_name->c_str()) != nullptr) return true;
  return _wputenv_s(wide_name->c_str(), wide_value->c_str()) == 0;
}

bool is_executable_file(const std::string& path) {
  const auto wide = wide_of(path);
  if (!wide || wide->empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  DWORD kind = 0;
  return GetBinaryTypeW(wide->c_str(), &kind) != 0;
}

std::optional<std::string> find_on_search_path(const std::string& name,
                                               const std::string& search_path) {
  const auto wide_name = wide_of(name);
  const auto wide_path = wide_of(search_path);
  if (!wide_name || !wide_path || wide_name->empty() || wide_path->empty()) return std::nullopt;
  // Without an extension, the ones PATHEXT lists are tried in turn, as the command shell does.
  std::vector<std::wstring> extensions{L""};
  if (wide_name->find(L'.') == std::wstring::npos) {
    const wchar_t* listed = _wgetenv(L"PATHEXT");
    std::wstring text = listed != nullptr ? listed : L".COM;.EXE;.BAT;.CMD";
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find(L';', start), text.size());
      if (end > start) extensions.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const std::wstring& extension : extensions) {
    wchar_t found[MAX_PATH + 1];
    const DWORD length =
        SearchPathW(wide_path->c_str(), wide_name->c_str(),
                    extension.empty() ? nullptr : extension.c_str(), MAX_PATH + 1, found, nullptr);
    if (length == 0 || length > MAX_PATH) continue;
    std::string candidate = utf8_of(std::wstring_view(found, length));
    if (is_executable_file(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace brivantor::platform

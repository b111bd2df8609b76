#include "platform/processes.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <vector>

#include "platform/windows/command_line.h"
#include "platform/windows/handles.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {
namespace {

using windows_side::UniqueHandle;

using Outcome = Expected<ChildOutcome>;

Outcome last_error() { return Outcome::failure(system_message(::GetLastError())); }

// The handles the child inherits, and no others: another thread starting its own child at the same
// moment must not hand it our pipe, or our read would wait for that child too.
class InheritedHandles {
 public:
  bool set(HANDLE* handles, std::size_t count) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_ = std::make_unique<char[]>(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    if (!::InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
      list_ = nullptr;
      return false;
    }
    return ::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                       count * sizeof(HANDLE), nullptr, nullptr);
  }
  ~InheritedHandles() {
    if (list_ != nullptr) ::DeleteProcThreadAttributeList(list_);
  }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::unique_ptr<char[]> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

std::string read_all(HANDLE pipe, const std::function<void(std::string_view)>& on_output) {
  std::string output;
  char buffer[8192];
  DWORD got = 0;
  // The read ends with ERROR_BROKEN_PIPE once the child and everything it started have closed
  // their ends.
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    output.append(buffer, got);
    if (on_output) on_output(std::string_view(buffer, got));
  }
  return output;
}

}  // namespace

Expected<ChildOutcome> run_child(const ChildRun& run) {
  if (is_batch_file(run.program)) {
    return Outcome::failure("batch files are not started as child processes");
  }
  const auto line = command_line(run.program, run.args);
  const auto program = wide_of(run.program);
  auto wide_line = line ? wide_of(*line) : std::nullopt;
  const auto folder = wide_of(run.working_folder);
  if (!program || program->empty() || !wide_line || !folder) {
    return Outcome::failure(system_message(ERROR_INVALID_PARAMETER));
  }

  SECURITY_ATTRIBUTES inheritable{};
  inheritable.nLength = sizeof inheritable;
  inheritable.bInheritHandle = TRUE;
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &inheritable, 0)) return last_error();
  const UniqueHandle output(read_end);
  UniqueHandle child_output(write_end);
  if (!::SetHandleInformation(output.get(), HANDLE_FLAG_INHERIT, 0)) return last_error();
  const UniqueHandle nothing(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           &inheritable, OPEN_EXISTING, 0, nullptr));
  if (!nothing.valid()) return last_error();

  HANDLE inherited[] = {nothing.get(), child_output.get()};
  InheritedHandles handles;
  if (!handles.set(inherited, 2)) return last_error();

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = nothing.get();
  startup.StartupInfo.hStdOutput = child_output.get();
  startup.StartupInfo.hStdError = child_output.get();
  startup.lpAttributeList = handles.get();

  // A given environment is one block of NUL-ended "NAME=value" entries, ended by one more NUL.
  std::wstring environment_block;
  if (run.environment) {
    for (const auto& entry : *run.environment) {
      const auto wide_entry = wide_of(entry);
      if (!wide_entry) return Outcome::failure(system_message(ERROR_INVALID_PARAMETER));
      environment_block += *wide_entry;
      environment_block += L'\0';
    }
    environment_block += L'\0';
  }

  PROCESS_INFORMATION started{};
  // The program is named outright, so no search path or current folder picks another one.
  if (!::CreateProcessW(
          program->c_str(), wide_line->data(), nullptr, nullptr, TRUE,
          CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
          run.environment ? environment_block.data() : nullptr,
          folder->empty() ? nullptr : folder->c_str(), &startup.StartupInfo, &started)) {
    return last_error();
  }
  const UniqueHandle process(started.hProcess);
  ::CloseHandle(started.hThread);
  // Only the child may hold the write end now, so the read ends when the child does.
  child_output.reset(nullptr);

  ChildOutcome outcome;
  outcome.output = read_all(output.get(), run.on_output);
  if (::WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) return last_error();
  DWORD code = 0;
  if (!::GetExitCodeProcess(process.get(), &code)) return last_error();
  outcome.exit_code = static_cast<int>(code);
  return outcome;
}

bool running_as_superuser() { return false; }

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

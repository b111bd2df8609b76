#include <windows.h>

#include <memory>

#include "platform/processes.h"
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

std::string read_all(HANDLE pipe) {
  std::string output;
  char buffer[8192];
  DWORD got = 0;
  // The read ends with ERROR_BROKEN_PIPE once the child and everything it started have closed
  // their ends.
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    output.append(buffer, got);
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

  PROCESS_INFORMATION started{};
  // The program is named outright, so no search path or current folder picks another one.
  if (!::CreateProcessW(
          program->c_str(), wide_line->data(), nullptr, nullptr, TRUE,
          CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, nullptr,
          folder->empty() ? nullptr : folder->c_str(), &startup.StartupInfo, &started)) {
    return last_error();
  }
  const UniqueHandle process(started.hProcess);
  ::CloseHandle(started.hThread);
  // Only the child may hold the write end now, so the read ends when the child does.
  child_output.reset(nullptr);

  ChildOutcome outcome;
  outcome.output = read_all(output.get());
  if (::WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) return last_error();
  DWORD code = 0;
  if (!::GetExitCodeProcess(process.get(), &code)) return last_error();
  outcome.exit_code = static_cast<int>(code);
  return outcome;
}

}  // namespace brivantor::platform

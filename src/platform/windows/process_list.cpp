#include "platform/process_list.h"

// clang-format off
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
// clang-format on

#include <algorithm>
#include <vector>

#include "platform/windows/handles.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {
namespace {

using windows_side::UniqueHandle;

// The working set, as the task list shows a process's memory; nothing for processes this user
// may not query (protected and other sessions' system processes) and for those that just ended.
std::optional<std::uint64_t> working_set_kib(std::uint32_t pid) {
  // GetProcessMemoryInfo documents PROCESS_VM_READ beside the query right; a process that
  // refuses it (a protected one) is still tried with the query right alone, which recent
  // systems accept.
  UniqueHandle process(
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  if (!process.valid()) process.reset(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process.valid()) return std::nullopt;
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(process.get(), &counters, sizeof counters)) return std::nullopt;
  return static_cast<std::uint64_t>(counters.WorkingSetSize) / 1024;
}

// The user a process token runs as, as the bytes of its TOKEN_USER record.
std::vector<BYTE> token_user(HANDLE process) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  const UniqueHandle owned(token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<BYTE> data(size);
  if (!::GetTokenInformation(token, TokenUser, data.data(), size, &size)) return {};
  return data;
}

bool same_user(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  if (a.empty() || b.empty()) return false;
  return ::EqualSid(reinterpret_cast<const TOKEN_USER*>(a.data())->User.Sid,
                    reinterpret_cast<const TOKEN_USER*>(b.data())->User.Sid) != FALSE;
}

// A process of this user's own session running as this user, as Task Manager offers to end
// without elevation; nothing for the processes this user may not even query.
bool runs_as_this_user(std::uint32_t pid, const std::vector<BYTE>& mine) {
  DWORD session = 0;
  DWORD my_session = 0;
  if (!::ProcessIdToSessionId(pid, &session) ||
      !::ProcessIdToSessionId(::GetCurrentProcessId(), &my_session) || session != my_session) {
    return false;
  }
  const UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  return process.valid() && same_user(token_user(process.get()), mine);
}

std::string image_name(const PROCESSENTRY32W& entry) {
  const std::wstring_view name(entry.szExeFile, ::wcsnlen(entry.szExeFile, MAX_PATH));
  return utf8_of(name);
}

}  // namespace

std::string process_list_source() { return "the process snapshot"; }

Expected<std::vector<ProcessRecord>> process_list() {
  using Result = Expected<std::vector<ProcessRecord>>;
  const UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return Result::failure(system_message(::GetLastError()));

  const std::vector<BYTE> mine = token_user(::GetCurrentProcess());
  std::vector<ProcessRecord> processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    const std::uint32_t pid = entry.th32ProcessID;
    // The idle process (0) is the processors' spare time, not a program.
    const std::optional<std::uint64_t> memory = pid == 0 ? std::nullopt : working_set_kib(pid);
    ProcessRecord record{pid, image_name(entry), memory, entry.th32ParentProcessID};
    record.own = pid != 0 && runs_as_this_user(pid, mine);
    processes.push_back(std::move(record));
  }
  const DWORD stopped = ::GetLastError();
  if (processes.empty() && stopped != ERROR_NO_MORE_FILES) {
    return Result::failure(system_message(stopped));
  }
  std::sort(processes.begin(), processes.end(),
            [](const ProcessRecord& a, const ProcessRecord& b) { return a.pid < b.pid; });
  return processes;
}

// The desktop window manager and the session's other drawing processes run as system accounts,
// never as the user: the ownership rule already keeps them out of reach.
std::vector<std::uint32_t> display_server_processes() { return {}; }

Status end_process(std::uint32_t pid) {
  // 0 is the idle process, and ending this program would end the command that asks for it.
  if (pid == 0 || pid == own_process_id()) {
    return Status::failure(system_message(ERROR_INVALID_PARAMETER));
  }
  UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
  if (!process.valid() && ::GetLastError() == ERROR_ACCESS_DENIED) {
    process.reset(::OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  }
  if (!process.valid()) return Status::failure(system_message(::GetLastError()));
  // A process that has ended stays open while anyone holds a handle to it; ending it again is no
  // success (Windows refuses it, Wine would not).
  if (::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
    return Status::failure(system_message(ERROR_PROCESS_ABORTED));
  }
  // The code the task killer leaves when it forces a process to end.
  if (!::TerminateProcess(process.get(), 1)) {
    return Status::failure(system_message(::GetLastError()));
  }
  return {};
}

std::uint32_t own_process_id() { return ::GetCurrentProcessId(); }

bool is_this_program(std::uint32_t pid) {
  if (pid == own_process_id()) return true;
  // Threads share the identifier space with processes.
  const UniqueHandle thread(::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, pid));
  return thread.valid() && ::GetProcessIdOfThread(thread.get()) == own_process_id();
}

}  // namespace brivantor::platform

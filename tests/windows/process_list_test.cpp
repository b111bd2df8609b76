#include "platform/process_list.h"

#include <gtest/gtest.h>

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <algorithm>
#include <climits>

#include "commands/optimizer/optimizer.h"
#include "platform/windows/wide_text.h"

namespace brivantor {
namespace {

constexpr wchar_t kWaitFlag[] = L"--brivantor-wait-to-be-ended";

// Started with the wait flag, this test program is a process for the test to end; it ends by
// itself after a minute should the test fail to.
const bool waiting_child = [] {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (args == nullptr || count < 2 || std::wstring_view(args[1]) != kWaitFlag) return false;
  ::Sleep(60'000);
  ::ExitProcess(0);
}();

class WaitingChild {
 public:
  WaitingChild() {
    wchar_t path[MAX_PATH * 4];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring line = L"\"" + std::wstring(path) + L"\" " + kWaitFlag;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = ::CreateProcessW(path, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                nullptr, nullptr, &startup, &info_);
    name_ =
        platform::utf8_of(std::wstring_view(path).substr(std::wstring_view(path).rfind(L'\\') + 1));
  }
  ~WaitingChild() {
    if (!started_) return;
    ::TerminateProcess(info_.hProcess, 0);
    ::WaitForSingleObject(info_.hProcess, 5000);
    ::CloseHandle(info_.hThread);
    ::CloseHandle(info_.hProcess);
  }
  bool started() const { return started_; }
  std::uint32_t pid() const { return info_.dwProcessId; }
  HANDLE process() const { return info_.hProcess; }
  const std::string& name() const { return name_; }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
  std::string name_;
};

TEST(ProcessList, ListsAStartedProcessWithItsNameAndMemory) {
  const WaitingChild child;
  ASSERT_TRUE(child.started());
  const auto processes = platform::process_list();
  ASSERT_TRUE(processes) << processes.error();
  EXPECT_TRUE(std::is_sorted(processes->begin(), processes->end(),
                             [](const auto& a, const auto& b) { return a.pid < b.pid; }));
  const auto found = std::find_if(processes->begin(), processes->end(),
                                  [&](const auto& p) { return p.pid == child.pid(); });
  ASSERT_NE(found, processes->end());
  EXPECT_EQ(found->name, child.name());
  ASSERT_TRUE(found->resident_kib);
  EXPECT_GT(*found->resident_kib, 0u);
  const auto own = std::find_if(processes->begin(), processes->end(),
                                [](const auto& p) { return p.pid == platform::own_process_id(); });
  EXPECT_NE(own, processes->end());
}

TEST(ProcessList, EndsAStartedProcess) {
  const WaitingChild child;
  ASSERT_TRUE(child.started());
  const Status ended = platform::end_process(child.pid());
  ASSERT_TRUE(ended) << ended.error();
  ASSERT_EQ(::WaitForSingleObject(child.process(), 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(child.process(), &code);
  EXPECT_EQ(code, 1u);
}

TEST(ProcessList, RefusesTheIdleProcessAndThisProgram) {
  EXPECT_FALSE(platform::end_process(0));
  EXPECT_FALSE(platform::end_process(platform::own_process_id()));
  EXPECT_TRUE(platform::is_this_program(platform::own_process_id()));
  EXPECT_TRUE(platform::is_this_program(::GetCurrentThreadId()));

  const WaitingChild child;
  ASSERT_TRUE(child.started());
  EXPECT_FALSE(platform::is_this_program(child.pid()));

  EXPECT_EQ(kill_process(0).error(), "Invalid process id: 0");
  EXPECT_EQ(kill_process(platform::own_process_id()).error(),
            "Cannot kill Brivantor's own process");
  // Still running after both refusals.
  EXPECT_EQ(::WaitForSingleObject(child.process(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(ProcessList, LeavesASystemProcessRunningWithTheSystemsReason) {
  if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
    GTEST_SKIP() << "Windows only: Wine has no System process and refuses no one";
  }
  // The System process (4) cannot be ended by any user, administrators included.
  const Status ended = platform::end_process(4);
  ASSERT_FALSE(ended);
  EXPECT_FALSE(ended.error().empty());
  EXPECT_EQ(kill_process(4).error(), "Failed to kill process");
}

TEST(ProcessList, KillingAProcessThatIsGoneFailsWithTheFixedText) {
  DWORD gone = 0;
  {
    WaitingChild child;
    ASSERT_TRUE(child.started());
    gone = child.pid();
  }
  EXPECT_EQ(kill_process(gone).error(), "Failed to kill process");
}

}  // namespace
}  // namespace brivantor

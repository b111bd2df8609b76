#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <future>
#include <thread>

#include "commands/command_table.h"
#include "commands/optimizer/optimizer.h"
#include "core/command_surface.h"
#include "platform/process_list.h"

extern char** environ;

namespace brivantor {
namespace {

struct NoEvents final : EventSink {
  void send(std::string_view, const Json&) override {}
};

Answer call(const std::string& name, const Json& args) {
  NoEvents window;
  for (const Command& command : command_table()) {
    if (command.name == name) return run_command(command, args, window);
  }
  return Answer::fail(ErrorCode::NotFound, "no such row");
}

// A `sleep 60` of this test's own, ended and reaped by the end of the test whatever happens.
class SleepingChild {
 public:
  SleepingChild() {
    char program[] = "/bin/sleep";
    char seconds[] = "60";
    char* argv[] = {program, seconds, nullptr};
    if (posix_spawn(&pid_, program, nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~SleepingChild() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      wait_status();
    }
  }
  pid_t pid() const { return pid_; }
  int wait_status() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

TEST(KillProcess, RefusesIdentifiersThatNameGroupsOrThisProgram) {
  struct Case {
    std::uint32_t pid;
    const char* refusal;  // nullptr: may be signalled
  };
  const Case cases[] = {
      {0, "Invalid process id: 0"},                     // our own process group
      {4294967295U, "Invalid process id: 4294967295"},  // -1: every process we may signal
      {2147483648U, "Invalid process id: 2147483648"},  // the most negative pid_t
      {1, nullptr},
      {4321, nullptr},
      {static_cast<std::uint32_t>(INT_MAX), nullptr},
  };
  for (const Case& c : cases) {
    const Status refusal = kill_refusal(c.pid, false);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(refusal.ok()) << c.pid;
    } else {
      EXPECT_EQ(refusal.error(), c.refusal) << c.pid;
    }
  }
  EXPECT_EQ(kill_refusal(4321, true).error(), "Cannot kill Brivantor's own process");
  // The platform side refuses group identifiers on its own too.
  EXPECT_FALSE(platform::end_process(0));
  EXPECT_FALSE(platform::end_process(4294967295U));
}

TEST(KillProcess, CommandRefusesThisProgramAndGroupsWithoutSignalling) {
  // Were any of these signalled, this test program would not be here to check the answers.
  EXPECT_EQ(call("kill_process_cmd", {{"pid", platform::own_process_id()}}).error(),
            "Cannot kill Brivantor's own process");
  EXPECT_EQ(call("kill_process_cmd", {{"pid", 0}}).error(), "Invalid process id: 0");
  EXPECT_EQ(call("kill_process_cmd", {{"pid", 4294967295U}}).error(),
            "Invalid process id: 4294967295");

  // A thread's identifier would end the whole program just the same.
  std::promise<std::uint32_t> thread_id;
  std::promise<void> done;
  std::thread worker([&] {
    thread_id.set_value(static_cast<std::uint32_t>(::gettid()));
    done.get_future().wait();
  });
  const std::uint32_t tid = thread_id.get_future().get();
  EXPECT_TRUE(platform::is_this_program(tid));
  EXPECT_EQ(call("kill_process_cmd", {{"pid", tid}}).error(),
            "Cannot kill Brivantor's own process");
  done.set_value();
  worker.join();
}

TEST(KillProcess, EndsAChildProcess) {
  SleepingChild child;
  ASSERT_GT(child.pid(), 0);
  const Answer answer = call("kill_process_cmd", {{"pid", child.pid()}});
  ASSERT_TRUE(answer.is_ok()) << answer.error();
  EXPECT_TRUE(answer.value().is_null());
  const int status = child.wait_status();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(KillProcess, AProcessThatDoesNotExistFailsWithTheFixedText) {
  // Above the kernel's largest possible pid (2^22), so it never names a process.
  EXPECT_EQ(kill_process(static_cast<std::uint32_t>(INT_MAX)).error(), "Failed to kill process");
}

}  // namespace
}  // namespace brivantor

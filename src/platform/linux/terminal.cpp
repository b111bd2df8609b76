#include "platform/terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace brivantor::platform {
namespace {

std::atomic<bool>* interrupt_flag = nullptr;

void on_interrupt(int) {
  if (interrupt_flag != nullptr) interrupt_flag->store(true);
}

}  // namespace

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

std::optional<int> terminal_columns() {
  for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
    winsize size{};
    if (::ioctl(stream, TIOCGWINSZ, &size) == 0 && size.ws_col != 0) {
      return static_cast<int>(size.ws_col);
    }
  }
  return std::nullopt;
}

void catch_first_interrupt(std::atomic<bool>& flag) {
  interrupt_flag = &flag;
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  // The handler resets itself, so the second Ctrl-C has the default effect.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace brivantor::platform

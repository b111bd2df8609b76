#include "shell/first_frame_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/console.h"

namespace brivantor {
namespace {

double clock_ms(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::string read_own_stat() {
  std::ifstream stat("/proc/self/stat");
  return std::string((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<FirstFrameRequest> first_frame_request(const char* target, const char* quit) {
  if (target == nullptr || target[0] == '\0') return std::nullopt;
  return FirstFrameRequest{target, quit != nullptr && std::string_view(quit) == "1"};
}

std::optional<double> ms_since_start(std::string_view stat, double boot_clock_ms,
                                     long ticks_per_s) {
  // The command name may hold spaces and parentheses: fields are counted after the last ')'.
  // The start time is field 22; the state after the name is field 3.
  const auto close = stat.rfind(')');
  if (close == std::string_view::npos || ticks_per_s <= 0) return std::nullopt;
  std::string_view rest = stat.substr(close + 1);
  for (int field = 3; field <= 22; ++field) {
    const auto begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) return std::nullopt;
    rest = rest.substr(begin);
    const auto end = std::min(rest.find(' '), rest.size());
    if (field == 22) {
      unsigned long long ticks = 0;
      for (const char c : rest.substr(0, end)) {
        if (c < '0' || c > '9' || ticks > (~0ULL - 9) / 10) return std::nullopt;
        ticks = ticks * 10 + static_cast<unsigned>(c - '0');
      }
      if (end == 0) return std::nullopt;
      return boot_clock_ms - static_cast<double>(ticks) * 1e3 / static_cast<double>(ticks_per_s);
    }
    rest = rest.substr(end);
  }
  return std::nullopt;
}

std::string first_frame_line(std::optional<double> since_start_ms, double epoch_ms) {
  char line[160];
  if (since_start_ms) {
    std::snprintf(line, sizeof line,
                  "first frame with the dashboard's figures: %.0f ms after process start "
                  "(epoch %.1f ms)\n",
                  *since_start_ms, epoch_ms);
  } else {
    std::snprintf(line, sizeof line,
                  "first frame with the dashboard's figures: at epoch %.1f ms "
                  "(process start unknown)\n",
                  epoch_ms);
  }
  return line;
}

bool write_first_frame_line(const FirstFrameRequest& request) {
  const double epoch = clock_ms(CLOCK_REALTIME);
  const std::string line = first_frame_line(
      ms_since_start(read_own_stat(), clock_ms(CLOCK_BOOTTIME), sysconf(_SC_CLK_TCK)), epoch);
  if (request.target == "stderr") return write_all(STDERR_FILENO, line);
  const int fd = open(request.target.c_str(),
                      O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  struct stat info {};
  const bool written =
      fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && write_all(fd, line);
  if (fd >= 0) close(fd);
  if (!written) {
    console::error("❌ Brivantor cannot write the first frame's time to " + request.target);
  }
  return written;
}

}  // namespace brivantor

#include "core/console.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace brivantor::console {
namespace {

std::mutex sink_mutex;
LineSink current_sink;
bool all_to_stderr = false;

void write(std::string_view line, bool is_error) {
  std::lock_guard lock(sink_mutex);
  if (current_sink) {
    current_sink(line, is_error);
    return;
  }
  std::FILE* stream = (is_error || all_to_stderr) ? stderr : stdout;
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

void info(std::string_view line) {
  // Lines opened by the failure cross belong on the error stream.
  write(line, line.starts_with("\xE2\x9D\x8C"));
}

void error(std::string_view line) { write(line, true); }

void set_sink(LineSink sink) {
  std::lock_guard lock(sink_mutex);
  current_sink = std::move(sink);
}

void send_everything_to_stderr() {
  std::lock_guard lock(sink_mutex);
  all_to_stderr = true;
}

}  // namespace brivantor::console

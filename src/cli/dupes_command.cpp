#include "cli/dupes_command.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>

#include "cli/output.h"
#include "cli/surface_call.h"
#include "cli/text_table.h"
#include "core/cancel.h"
#include "core/event_names.h"
#include "platform/terminal.h"

namespace brivantor::cli {
namespace {

std::atomic<bool> interrupted{false};

// The newest progress payload, drawn by the waiting thread.
class LatestProgress final : public EventSink {
 public:
  void send(std::string_view name, const Json& payload) override {
    if (name != events::kDuplicatesProgress) return;
    const std::lock_guard lock(mutex_);
    latest_ = payload;
  }
  std::optional<Json> latest() const {
    const std::lock_guard lock(mutex_);
    return latest_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<Json> latest_;
};

std::string progress_text(const Json& progress, std::size_t width) {
  const Json& stage = field(progress, "stage");
  std::string line = "dupes: " + (stage.is_string() ? stage.get<std::string>() : std::string()) +
                     ", " + std::to_string(count_in(field(progress, "files"))) + " files, " +
                     human_size(count_in(field(progress, "bytes")));
  if (line.size() > width) line.resize(width);
  return line;
}

void draw(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

std::vector<std::string> dupes_lines(const Json& answer) {
  std::vector<std::string> lines;
  const Json& groups = field(answer, "groups");
  if (!groups.is_array()) return lines;
  for (const Json& group : groups) {
    if (!lines.empty()) lines.emplace_back();
    const std::string size = human_size(count_in(field(group, "size")));
    const Json& files = field(group, "files");
    if (!files.is_array()) continue;
    for (const Json& file : files) {
      const Json& path = field(file, "path");
      lines.push_back(size + "\t" + printable(path.is_string() ? path.get<std::string>() : ""));
    }
  }
  return lines;
}

int run_dupes(const CommandSurface& surface, const std::vector<std::string>& paths,
              std::uint32_t min_size, const PeopleOutput& out) {
  platform::catch_first_interrupt(interrupted);
  Json args{{"minSize", min_size}};
  if (!paths.empty()) {
    args["roots"] = Json::array();
    for (const std::string& path : paths) args["roots"].push_back(escape_path(path));
  }
  LatestProgress progress;
  auto pending = start_call(surface, "find_duplicates_cmd", std::move(args), progress);
  bool shown = false;
  while (pending.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    if (interrupted.exchange(false)) call_and_wait(surface, "cancel_duplicates_cmd");
    if (!out.terminal) continue;
    if (auto latest = progress.latest()) {
      draw("\r\033[K" + progress_text(*latest, out.width > 1 ? out.width - 1 : 1));
      shown = true;
    }
  }
  if (shown) draw("\r\033[K");
  const Answer answer = pending.get();
  // A folder that is not there or cannot be read is a mistake in the call, as a bad option is.
  if (!answer.is_ok()) {
    print_error_answer(answer, out);
    return 2;
  }
  const bool stopped =
      answer.is_ok() && field(answer.value(), "status") == std::string(kCancelledCode);
  const int code = print_answer(answer, out, [](const Json& result) {
    print_lines(dupes_lines(result));
    const std::uint64_t groups =
        field(result, "groups").is_array() ? field(result, "groups").size() : 0;
    write_line(stderr, "brivantor: " + std::to_string(groups) + " groups of duplicates, " +
                           human_size(count_in(field(result, "wasted_bytes"))) + " wasted");
    const std::uint64_t unreadable = count_in(field(result, "unreadable"));
    if (unreadable > 0) {
      write_line(stderr, "brivantor: " + std::to_string(unreadable) + " folders could not be read");
    }
  });
  if (!stopped) return code;
  if (!out.json) write_line(stderr, "brivantor: the search was stopped before its end");
  return 130;
}

}  // namespace brivantor::cli

#include "cli/dupes_command.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>

#include "cli/messages.h"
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

// The first `width` code points: a line longer than the terminal would wrap and never be erased.
std::string cut_to_width(const std::string& line, std::size_t width) {
  std::size_t points = 0;
  std::size_t at = 0;
  for (; at < line.size(); ++at) {
    const bool starts_point = (static_cast<unsigned char>(line[at]) & 0xC0) != 0x80;
    if (starts_point && points++ == width) break;
  }
  return line.substr(0, at);
}

// The walk reports nothing until it ends: until the first comparison, the line says it lists.
std::string progress_text(const std::optional<Json>& progress, std::size_t width) {
  std::string line = message("dupes.walking");
  if (progress) {
    const Json& stage = field(*progress, "stage");
    line = message(stage == "content" ? "dupes.content" : "dupes.sample",
                   {std::to_string(count_in(field(*progress, "files"))),
                    human_size(count_in(field(*progress, "bytes")))});
  }
  return cut_to_width(line, width);
}

// Progress goes to stderr, so that `dupes > list.txt` keeps only the groups and still shows it.
void draw(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::string summary_of(const Json& result) {
  const std::uint64_t groups =
      field(result, "groups").is_array() ? field(result, "groups").size() : 0;
  const std::string wasted = human_size(count_in(field(result, "wasted_bytes")));
  return groups == 1 ? message("dupes.summary_one", {wasted})
                     : message("dupes.summary", {std::to_string(groups), wasted});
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
  const bool watched = platform::stderr_is_terminal();
  const std::size_t width = static_cast<std::size_t>(platform::terminal_columns().value_or(80));
  bool shown = false;
  while (pending.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    if (interrupted.exchange(false)) call_and_wait(surface, "cancel_duplicates_cmd");
    if (!watched) continue;
    draw("\r\033[K" + progress_text(progress.latest(), width > 1 ? width - 1 : 1));
    shown = true;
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
    write_line(stderr, "brivantor: " + summary_of(result));
    const std::uint64_t unreadable = count_in(field(result, "unreadable"));
    if (unreadable > 0) {
      write_line(stderr, "brivantor: " + message("dupes.unreadable", {std::to_string(unreadable)}));
    }
  });
  if (!stopped) return code;
  if (!out.json) write_line(stderr, "brivantor: " + message("dupes.stopped"));
  return 130;
}

}  // namespace brivantor::cli

#include "cli/scan_command.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

#include "cli/messages.h"
#include "cli/output.h"
#include "cli/quarantine_command.h"
#include "cli/scan_report.h"
#include "cli/signatures_command.h"
#include "cli/surface_call.h"
#include "cli/text_table.h"
#include "cli/unattended_scan.h"
#include "core/cancel.h"
#include "core/event_names.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "platform/terminal.h"

namespace brivantor::cli {
namespace {

// A folder named on the command line is scanned through every level; the quick scan keeps the
// window's depth.
// The quick scan of the window: the risky files of the home's usual download and desktop folders.
constexpr std::uint32_t kQuickScanFiles = 20000;

// Set by the first Ctrl-C, which asks the scan to stop; a second one ends the program at once.
std::atomic<bool> interrupted{false};

// Keeps the newest progress payload; the drawing happens on the waiting thread, so the scan's
// workers never wait for the terminal.
class LatestProgress final : public EventSink {
 public:
  void send(std::string_view name, const Json& payload) override {
    std::lock_guard lock(mutex_);
    if (name == events::kClamavScanProgress) latest_ = payload;
    if (name == events::kClamavScanSummary) summary_ = payload;
  }
  std::optional<Json> latest() const {
    std::lock_guard lock(mutex_);
    return latest_;
  }
  std::optional<Json> summary() const {
    std::lock_guard lock(mutex_);
    return summary_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<Json> latest_;
  std::optional<Json> summary_;
};

class ProgressLine {
 public:
  explicit ProgressLine(const PeopleOutput& out) : out_(out) {}
  void draw(const Json& progress) {
    if (!out_.terminal) return;
    write_raw("\r\033[K" + progress_line(progress, out_.width > 1 ? out_.width - 1 : 1));
    shown_ = true;
  }
  void clear() {
    if (!shown_) return;
    write_raw("\r\033[K");
    shown_ = false;
  }

 private:
  static void write_raw(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  const PeopleOutput& out_;
  bool shown_ = false;
};

class Scan {
 public:
  Scan(const CommandSurface& surface, const PeopleOutput& out)
      : surface_(surface), out_(out), line_(out) {}

  void folder(Json args) {
    LatestProgress progress;
    auto answer = start_call(surface_, "clamav_scan_directory_cmd", std::move(args), progress);
    // Ten redraws a second at most; the same beat notices Ctrl-C, which is sent again until
    // the scan ends because a stop asked for while the files are still being chosen is lost.
    while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
      if (interrupted.load()) {
        call_and_wait(surface_, "cancel_clamav_scan_cmd");
        cancelled_ = true;
      }
      if (auto latest = progress.latest()) line_.draw(*latest);
    }
    line_.clear();
    const Answer result = answer.get();
    if (!result.is_ok()) return failed(result);
    bool bound = false;
    std::uint64_t scanned = 0;
    if (auto summary = progress.summary()) {
      scanned = count_in(field(*summary, "files_scanned"));
      tally_.handled += scanned;
      folders_too_deep_ += count_in(field(*summary, "folders_too_deep"));
      unreadable_ += count_in(field(*summary, "unreadable"));
      if (field(*summary, "outcome") == kCancelledCode) cancelled_ = true;
      bound = field(*summary, "stopped_at_bound") == true;
    }
    for (const Json& record : result.value()) report(record);
    if (bound) {
      // Said on stderr in both forms of output, so a --json reader sees it too.
      stopped_at_bound_ = true;
      write_line(stderr, "brivantor: " + message("scan.stopped_at_bound",
                                                 {grouped_count(scanned, message_language())}));
    }
  }

  void file(const std::string& path) {
    const Answer result =
        call_and_wait(surface_, "clamav_scan_file_cmd", Json{{"path", escape_path(path)}});
    if (!result.is_ok()) return failed(result);
    ++tally_.handled;
    const Json& record = result.value();
    // Reported as a folder scan reports it: found, failed or allowed; a clean file says nothing.
    const auto said = [&](std::string_view key) {
      return field(record, key).is_boolean() && field(record, key).get<bool>();
    };
    if (field(record, "error").is_string() || said("is_infected") || said("allowed")) {
      report(record);
    }
  }

  // A target that is not there or is not something to scan counts as an error of its own.
  void refuse(const std::string& path, const std::string& reason) {
    ++tally_.errors;
    ++tally_.handled;
    records_.push_back(Json{{"path", escape_path(path)},
                            {"is_infected", false},
                            {"virus_name", nullptr},
                            {"scan_time_ms", 0},
                            {"error", reason}});
    if (!out_.json) write_line(stderr, printable(escape_path(path)) + ": " + reason + " ERROR");
  }

  // Sets the certain finds aside and says so per file; a file that could not be moved counts as
  // an error, since it is still where it was found. Doubtful finds and packaged files stay.
  Json quarantine() {
    const SetAsidePlan plan = plan_set_aside(records_);
    if (!out_.json) {
      for (const auto& line : left_in_place_lines(plan.left)) write_line(stdout, line);
    }
    const Json moved = move(plan.certain);
    keep_scheduled_finds(plan, moved);
    return moved;
  }

  Json move(const Finds& finds) {
    if (finds.paths.empty()) return Json{{"quarantined", Json::array()}, {"failed", Json::array()}};
    const Answer moved = quarantine_finds(surface_, finds);
    if (!moved.is_ok()) {
      tally_.errors += finds.paths.size();
      if (!out_.json) write_line(stderr, "brivantor: " + printable(failure_text(moved)));
      return Json{{"error", moved.error()}};
    }
    tally_.errors += moved.value()["failed"].size();
    if (!out_.json) {
      for (const auto& line : move_lines(moved.value())) {
        write_line(line.to_stderr ? stderr : stdout, line.text);
      }
    }
    return moved.value();
  }

  bool stopped() const { return cancelled_ || interrupted.load(); }
  const ScanTally& tally() const { return tally_; }
  bool cancelled() const { return cancelled_; }
  std::uint64_t folders_too_deep() const { return folders_too_deep_; }
  std::uint64_t unreadable() const { return unreadable_; }
  bool stopped_at_bound() const { return stopped_at_bound_; }
  const Json& records() const { return records_; }

 private:
  void report(const Json& record) {
    records_.push_back(record);
    for (const auto& line : record_lines(record, tally_)) {
      if (!out_.json) write_line(line.to_stderr ? stderr : stdout, line.text);
    }
  }
  void failed(const Answer& answer) {
    ++tally_.errors;
    if (!out_.json) write_line(stderr, "brivantor: " + printable(failure_text(answer)));
  }

  const CommandSurface& surface_;
  const PeopleOutput& out_;
  ProgressLine line_;
  ScanTally tally_;
  Json records_ = Json::array();
  bool cancelled_ = false;
  std::uint64_t folders_too_deep_ = 0;
  std::uint64_t unreadable_ = 0;
  bool stopped_at_bound_ = false;
};

// `root` as path text (what answers give and path arguments take).
Json folder_args(const std::string& root, bool quick) {
  if (quick) {
    return Json{{"rootPath", root},
                {"recursive", true},
                {"maxFiles", kQuickScanFiles},
                {"smartScan", true}};
  }
  return Json{{"rootPath", root},
              {"recursive", true},
              {"maxFiles", std::numeric_limits<std::uint32_t>::max()},
              {"smartScan", false},
              {"allLevels", true}};
}

}  // namespace

int run_scan(const CommandSurface& surface, const std::vector<std::string>& paths, bool quarantine,
             const PeopleOutput& out) {
  const auto started = std::chrono::steady_clock::now();
  const Answer loaded = call_and_wait(surface, "initialize_clamav_cmd");
  if (!loaded.is_ok()) {
    print_error_answer(loaded, out);
    return 2;
  }
  // Everything is kept while the list is damaged: a scan would open nothing and find nothing, and
  // saying "0 infected" would tell the person their files were looked at.
  const Answer kept = call_and_wait(surface, "get_keep_list_cmd");
  if (kept.is_ok() && field(kept.value(), "damaged") == true) {
    write_line(stderr, "brivantor: " + message("scan.keep_list_damaged"));
    return 2;
  }
  platform::catch_first_interrupt(interrupted);

  Scan scan(surface, out);
  if (paths.empty()) {
    const Answer home = call_and_wait(surface, "get_home_dir_cmd");
    if (!home.is_ok()) {
      print_error_answer(home, out);
      return 2;
    }
    scan.folder(folder_args(home.value().get<std::string>(), true));
  }
  for (const auto& path : paths) {
    if (scan.stopped()) break;
    // A named folder may be a link (the user's own set-up), whose walk starts where it leads;
    // a link to anything else is not followed, and saying so beats "No such file" for one that
    // leads nowhere.
    errno = 0;
    const auto entry = platform::entry_metadata(path);
    const auto info = platform::target_metadata(path);
    if (entry && entry->kind == platform::EntryKind::Link &&
        !(info && info->kind == platform::EntryKind::Folder)) {
      scan.refuse(path, message("scan.link_not_followed"));
    } else if (!info) {
      scan.refuse(path, errno != 0 ? std::strerror(errno) : "Cannot read");
    } else if (info->kind == platform::EntryKind::Folder) {
      scan.folder(folder_args(escape_path(path), false));
    } else if (info->kind == platform::EntryKind::File) {
      scan.file(path);
    } else {
      scan.refuse(path, "Not a regular file");
    }
  }

  const Json moved = quarantine ? scan.quarantine() : Json();
  if (out.json) {
    print_json(quarantine ? Json{{"records", scan.records()}, {"quarantine", moved}}
                          : scan.records());
  } else {
    ScanSummary summary;
    summary.tally = scan.tally();
    summary.cancelled = scan.stopped();
    summary.folders_too_deep = scan.folders_too_deep();
    summary.unreadable = scan.unreadable();
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const Answer info = call_and_wait(surface, "get_clamav_info_cmd");
    if (info.is_ok()) {
      summary.signatures = info.value().value("signatures_loaded", std::uint64_t{0});
      summary.engine_version = info.value().value("version", std::string());
    }
    summary.signature_set = signature_lines(surface);
    print_lines({""});
    print_lines(summary_lines(summary));
  }
  return scan_exit_code(scan.tally(), scan.stopped(), scan.stopped_at_bound());
}

}  // namespace brivantor::cli

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <variant>

#include "commands/clamav_scanner/clamav_scanner.h"
#include "commands/disk_map/disk_map.h"
#include "commands/guard/detection_action.h"
#include "commands/guard/guard.h"
#include "commands/guard/guard_queue.h"
#include "commands/guard/guard_status.h"
#include "commands/guard/notices.h"
#include "commands/guard/notifier.h"
#include "commands/guard/watched_folders.h"
#include "commands/quarantine/quarantine.h"
#include "core/console.h"
#include "core/json_out.h"
#include "fs/walk_builder.h"
#include "platform/file_version.h"
#include "platform/files.h"
#include "platform/session.h"
#include "platform/watch.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;

// A burst (an unpacked archive) waits here; past this many files, their folder is looked
// through once instead.
constexpr std::size_t kMostWaitingFiles = 4096;
// Past this many, the versions of files found clean are forgotten (each is then scanned once
// more when it changes, which it would be anyway).
constexpr std::size_t kMostRemembered = 200'000;
// While a folder is looked through, this many of its files wait for the other workers.
constexpr std::size_t kHandedOnWhileLooking = 64;
constexpr std::string_view kMovedAwayText = "moved before it could be quarantined";
// Scanning threads: the engine serves many at once; a guard keeps to a few.
constexpr unsigned kMostWorkers = 4;
// The updater writes several files: the engine is reloaded once they have been quiet this long.
constexpr int kSignaturesSettleMs = 2000;
// How often a chosen folder that is gone is looked for again.
constexpr int kMissingFolderRetryMs = 1000;
// Notices waiting for the bus; past this many, more are kept in the history and the log only.
constexpr std::size_t kMostWaitingNotices = 64;

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class Guard {
 public:
  Guard(const GuardOptions& options, const GuardPolicy& policy, GuardSettings settings)
      : options_(options),
        policy_(policy),
        settings_(std::move(settings)),
        language_(notice_language()),
        notifier_(
            kMostWaitingNotices,
            [this](const platform::Notification& notice) { return show(notice); },
            [this](const platform::Notification& notice, const std::string& reason) {
              undelivered(notice, reason);
            }) {}

  Status start_engine() { return scanner_.start(); }

  void reload_engine() {
    if (auto loaded = scanner_.reload(); !loaded) {
      notifier_.post(guard_stopped_notice(language_, loaded.error()));
      return;
    }
    {
      std::lock_guard remembered(remembered_lock_);
      remembered_.clear();
    }
    console::info("✓ Signatures reloaded: " + std::to_string(scanner_.signatures_loaded()));
  }

  const std::string& database_folder() const { return scanner_.database_folder(); }

  void set_action(GuardAction action) {
    std::lock_guard lock(settings_lock_);
    settings_.action = action;
  }

  // Runs on the scanning thread.
  void work(GuardQueue& queue) {
    while (auto job = queue.take()) {
      if (job->whole_folder) {
        look_through(job->path, queue);
      } else {
        scan(job->path, job->name_added_only);
      }
      queue.done();
    }
  }

  void save_record() { scanner_.save_record(); }

 private:
  // Scans the folder's files here, except while other workers are idle: then they get a share.
  void look_through(const std::string& folder, GuardQueue& queue) {
    // The watched folder itself, not the folders below it; links and special files are left
    // out by the walk, and scan() checks each file again when its turn comes.
    WalkBuilder(folder)
        .max_depth(1)
        .detail(platform::ListDetail::KindsOnly)
        .build()
        .run([&](const WalkEntry& item) {
          if (item.entry.kind != platform::EntryKind::File) return WalkControl::Continue;
          if (is_partial_download(item.entry.name)) return WalkControl::Continue;
          if (queue.waiting_files() < kHandedOnWhileLooking) {
            queue.add_looked_file(item.path);
          } else {
            scan(item.path);
          }
          return WalkControl::Continue;
        });
  }

  void scan(const std::string& path, bool name_added_only = false) {
    if (policy_.is_kept && policy_.is_kept(path)) return;
    const FileTurns::Turn turn(turns_, path);
    // The entry itself must be a regular file: a link met here is never followed. What the
    // engine reads, and what a move later checks it finds again, is this open file.
    auto opened = platform::open_regular_entry(path);
    if (!std::holds_alternative<platform::OpenedFile>(opened)) return;
    const auto& file = std::get<platform::OpenedFile>(opened);
    const platform::FileVersion version = file.version();
    // A file just created is still empty: its close-write is what to wait for. A new name of an
    // existing file (a hard link) has its content already.
    if (name_added_only && version.size == 0) return;
    {
      std::lock_guard lock(remembered_lock_);
      const auto found = remembered_.find(path);
      if (found != remembered_.end() && found->second == version) return;
    }

    auto scanned = scanner_.scan(file, path);
    // Closed before any move: a file held open counts as in use, by this process too.
    opened = platform::OpenRefusal::Missing;
    if (!scanned) return;
    ClamScanResult result = std::move(*scanned);
    const std::int64_t verdict_at = now_ns();
    if (result.is_infected && policy_.is_allowed &&
        policy_.is_allowed(path, result.virus_name.value_or(""))) {
      result.is_infected = false;
    }
    if (!result.is_infected && !result.error) {
      std::lock_guard lock(remembered_lock_);
      if (remembered_.size() >= kMostRemembered) remembered_.clear();
      remembered_[path] = version;
    }
    if (result.is_infected) act_on(path, result.virus_name.value_or("?"), version);
    if (options_.verbose) report(path, result, verdict_at);
  }

  void act_on(const std::string& path, const std::string& threat,
              const platform::FileVersion& version) {
    GuardAction action;
    {
      std::lock_guard lock(settings_lock_);
      action = settings_.action;
    }
    const DetectionHandled acted = handle_detection(path, threat, version, action);
    const platform::Notification notice =
        detection_notice(language_, escape_path(path), threat, acted.outcome, acted.detail);
    console::error(escape_path(path) + ": " + threat + " FOUND — " + notice.body);
    if (policy_.record) {
      const bool failed = acted.outcome == DetectionOutcome::QuarantineFailed ||
                          acted.outcome == DetectionOutcome::MovedAway;
      policy_.record(Json{
          {"started_by", "guard"},
          {"kind", "detection"},
          {"path", escape_path(path)},
          {"threat", threat},
          {"action", detection_history_action(acted.outcome)},
          {"quarantine_id", acted.entry_id.empty() ? Json(nullptr) : Json(acted.entry_id)},
          {"error",
           failed ? Json(acted.outcome == DetectionOutcome::MovedAway ? std::string(kMovedAwayText)
                                                                      : acted.detail)
                  : Json(nullptr)}});
    }
    notifier_.post(notice, [this, path, entry_id = acted.entry_id](std::uint32_t id) {
      std::lock_guard lock(actions_lock_);
      actions_[id] = {path, entry_id};
    });
  }

  // Runs on the notifier's thread; every bus call there is bounded in time.
  Expected<std::uint32_t> show(const platform::Notification& notice) {
    auto shown = platform::show_notification(notice);
    // Actions are listened for once a notice went out: the bus answers then.
    if (shown && !listening_) {
      listening_ = static_cast<bool>(platform::listen_for_notification_actions(
          [this](std::uint32_t id, const std::string& key) { on_action(id, key); }));
    }
    return shown;
  }

  void undelivered(const platform::Notification& notice, const std::string& reason) {
    const std::string text =
        "notice not delivered (" + reason + "): " + notice.summary + " — " + notice.body;
    console::error("⚠ " + text);
    if (policy_.record) {
      policy_.record(Json{{"started_by", "guard"}, {"kind", "notice"}, {"error", text}});
    }
  }

  void report(const std::string& path, const ClamScanResult& result, std::int64_t at) {
    Json line{{"path", escape_path(path)},
              {"verdict", result.is_infected ? "infected"
                          : result.error     ? "error"
                                             : "clean"},
              {"threat", result.virus_name ? Json(*result.virus_name) : Json(nullptr)},
              {"error", result.error ? Json(*result.error) : Json(nullptr)},
              {"at_ns", at}};
    const std::string text = line.dump() + "\n";
    std::lock_guard lock(output_lock_);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }

 public:
  // A person picked an action on a detection's notification.
  void on_action(std::uint32_t id, const std::string& key) {
    std::pair<std::string, std::string> found;
    {
      std::lock_guard lock(actions_lock_);
      const auto it = actions_.find(id);
      if (it == actions_.end()) return;
      found = it->second;
    }
    if (key == "restore" && !found.second.empty()) {
      const Answer restored = restore_quarantined(found.second, std::nullopt);
      if (!restored.is_ok()) console::error("✗ " + restored.error());
    } else if (key == "show") {
      (void)show_in_file_manager(fs::path(found.first).parent_path().string());
    }
  }

 private:
  const GuardOptions& options_;
  const GuardPolicy& policy_;
  std::mutex settings_lock_;
  GuardSettings settings_;
  Language language_;
  ResidentScanner scanner_;
  bool listening_ = false;  // touched on the notifier's thread only
  FileTurns turns_;
  std::mutex remembered_lock_;
  std::unordered_map<std::string, platform::FileVersion> remembered_;
  std::mutex output_lock_;
  std::mutex actions_lock_;
  std::map<std::uint32_t, std::pair<std::string, std::string>> actions_;
  // Last: it goes first, while what its thread calls still exists.
  Notifier notifier_;
};

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

int run_guard(const GuardOptions& options, const GuardPolicy& policy) {
  const Language language = notice_language();
  auto stop_on = [&](const std::string& reason) {
    tell(guard_stopped_notice(language, reason));
    if (policy.record) {
      policy.record(Json{{"started_by", "guard"}, {"kind", "stopped"}, {"error", reason}});
    }
    return 2;
  };
  GuardSettings settings = load_guard_settings();
  const auto lock_file = guard_lock_file();
  if (!lock_file) return stop_on("XDG_RUNTIME_DIR: no private runtime folder for the lock");
  auto lock = platform::take_instance_lock(*lock_file);
  if (!lock) {
    console::error("brivantor guard: another guard runs (" + lock.error() + ")");
    return 1;
  }
  auto created = platform::FolderWatch::create();
  if (!created) return stop_on("inotify: " + created.error());
  platform::FolderWatch& watch = **created;
  static volatile std::sig_atomic_t stop = 0;
  platform::wake_on_termination(watch, stop);

  Guard guard(options, policy, settings);
  if (auto started = guard.start_engine(); !started) return stop_on(started.error());

  WatchedFolders folders(watch);
  const std::vector<std::string> first_armed = folders.choose(guard_folders(settings));
  for (const auto& folder : folders.state()) {
    if (!folder.watching) {
      console::error("⚠ " + escape_path(folder.chosen) + ": not there; waiting for it to exist");
    }
  }
  publish_guard_status(folders.state());
  const auto signatures = watch.add(guard.database_folder());
  const auto settings_folder = guard_settings_folder();
  const auto settings_watched =
      settings_folder ? watch.add(*settings_folder) : Expected<std::string>::failure("");
  const auto is = [](const Expected<std::string>& watched, const std::string& folder) {
    return watched && *watched == folder;
  };

  GuardQueue queue(kMostWaitingFiles);
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < workers; ++i) pool.emplace_back([&] { guard.work(queue); });
  console::info("✓ Guard watching " + std::to_string(first_armed.size()) + " folder(s)");
  if (options.verbose) {
    Json watched = Json::array();
    Json waiting = Json::array();
    for (const auto& folder : folders.state()) {
      if (folder.watching) {
        watched.push_back(escape_path(*folder.watching));
      } else {
        waiting.push_back(escape_path(folder.chosen));
      }
    }
    Json line{{"watching", watched}};
    if (!waiting.empty()) line["waiting"] = waiting;
    const std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }

  bool reload_due = false;
  while (stop == 0) {
    const int timeout = reload_due              ? kSignaturesSettleMs
                        : folders.any_waiting() ? kMissingFolderRetryMs
                                                : -1;
    const auto events = watch.wait(timeout);
    if (stop != 0) break;
    if (events.empty() && reload_due) {
      reload_due = false;
      guard.reload_engine();
    }
    bool settings_changed = false;
    bool watched_changed = false;
    for (const auto& event : events) {
      if (is(signatures, event.folder)) {
        if (event.kind != platform::WatchEventKind::FileFinished ||
            is_signature_file_name(event.name)) {
          reload_due = true;
        }
        continue;
      }
      if (is(settings_watched, event.folder)) {
        settings_changed = settings_changed || event.name == "guard.json";
        continue;
      }
      if (!folders.is_watched(event.folder)) continue;
      switch (event.kind) {
        case platform::WatchEventKind::FileFinished:
        case platform::WatchEventKind::NameAdded:
          if (!is_partial_download(event.name)) {
            queue.add_file(event.folder, joined(event.folder, event.name),
                           event.kind == platform::WatchEventKind::NameAdded);
          }
          break;
        case platform::WatchEventKind::Overflow:
          queue.add_folder(event.folder);
          break;
        case platform::WatchEventKind::FolderGone:
          console::error("⚠ " + escape_path(event.folder) +
                         " is gone; waiting for it to exist again");
          folders.lost(event.folder);
          watched_changed = true;
          break;
      }
    }
    if (settings_changed) {
      const GuardSettings fresh = load_guard_settings();
      if (!fresh.enabled) break;
      guard.set_action(fresh.action);
      for (const auto& armed : folders.choose(guard_folders(fresh))) queue.add_folder(armed);
      watched_changed = true;
    }
    // Files may have arrived while a folder was away: each one watched anew is looked through.
    if (folders.any_waiting()) {
      for (const auto& armed : folders.retry()) {
        console::info("✓ Watching " + escape_path(armed) + " again");
        queue.add_folder(armed);
        watched_changed = true;
      }
    }
    if (watched_changed) publish_guard_status(folders.state());
  }
  queue.close();
  for (auto& worker : pool) worker.join();
  guard.save_record();
  return 0;
}

}  // namespace brivantor

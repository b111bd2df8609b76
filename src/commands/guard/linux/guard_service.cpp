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
#include "commands/guard/guard.h"
#include "commands/guard/guard_queue.h"
#include "commands/guard/notices.h"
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
// Scanning threads: the engine serves many at once; a guard keeps to a few.
constexpr unsigned kMostWorkers = 4;
// The updater writes several files: the engine is reloaded once they have been quiet this long.
constexpr int kSignaturesSettleMs = 2000;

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
        language_(notice_language()) {}

  Status start_engine() { return scanner_.start(); }

  void reload_engine() {
    if (auto loaded = scanner_.reload(); !loaded) {
      tell(guard_stopped_notice(language_, loaded.error()));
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
        scan(job->path);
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

  void scan(const std::string& path) {
    if (policy_.is_kept && policy_.is_kept(path)) return;
    // The entry itself must be a regular file: a link met here is never followed.
    const auto entry = platform::entry_metadata(path);
    if (!entry || entry->kind != platform::EntryKind::File) return;
    auto opened = platform::open_regular_file(path);
    if (!std::holds_alternative<platform::OpenedFile>(opened)) return;
    const platform::FileVersion version = std::get<platform::OpenedFile>(opened).version();
    if (!(version.identity == entry->identity)) return;
    {
      std::lock_guard lock(remembered_lock_);
      const auto found = remembered_.find(path);
      if (found != remembered_.end() && found->second == version) return;
    }
    opened = platform::OpenRefusal::Missing;  // closed: the engine opens it itself

    auto scanned = scanner_.scan(path);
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
    if (result.is_infected) act_on(path, result.virus_name.value_or("?"));
    if (options_.verbose) report(path, result, verdict_at);
  }

  void act_on(const std::string& path, const std::string& threat) {
    GuardAction action;
    {
      std::lock_guard lock(settings_lock_);
      action = settings_.action;
    }
    DetectionOutcome outcome = DetectionOutcome::LeftInPlace;
    std::string failure;
    std::string entry_id;
    if (action == GuardAction::QuarantineAndNotify) {
      const Answer moved = quarantine_files({path}, std::vector<std::string>{threat});
      if (moved.is_ok() && !moved.value()["quarantined"].empty()) {
        outcome = DetectionOutcome::Quarantined;
        entry_id = moved.value()["quarantined"][0].value("id", std::string());
      } else {
        outcome = DetectionOutcome::QuarantineFailed;
        failure = moved.is_ok() ? moved.value()["failed"][0].value("error", std::string("?"))
                                : moved.error();
      }
    }
    console::error(escape_path(path) + ": " + threat + " FOUND");
    const auto shown =
        tell(detection_notice(language_, escape_path(path), threat, outcome, failure));
    if (shown) {
      std::lock_guard lock(actions_lock_);
      actions_[*shown] = {path, entry_id};
    }
    if (policy_.record) {
      policy_.record(
          Json{{"started_by", "guard"},
               {"kind", "detection"},
               {"path", escape_path(path)},
               {"threat", threat},
               {"action", outcome == DetectionOutcome::Quarantined   ? "quarantined"
                          : outcome == DetectionOutcome::LeftInPlace ? "notified"
                                                                     : "quarantine_failed"},
               {"quarantine_id", entry_id.empty() ? Json(nullptr) : Json(entry_id)},
               {"error", failure.empty() ? Json(nullptr) : Json(failure)}});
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
  std::mutex remembered_lock_;
  std::unordered_map<std::string, platform::FileVersion> remembered_;
  std::mutex output_lock_;
  std::mutex actions_lock_;
  std::map<std::uint32_t, std::pair<std::string, std::string>> actions_;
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

  std::vector<std::string> folders = guard_folders(settings);
  for (const auto& folder : folders) {
    if (auto added = watch.add(folder); !added) {
      console::error("⚠ " + escape_path(folder) + ": " + added.error());
    }
  }
  const std::string signatures = guard.database_folder();
  (void)watch.add(signatures);
  const auto settings_folder = guard_settings_folder();
  if (settings_folder) (void)watch.add(*settings_folder);
  (void)platform::listen_for_notification_actions(
      [&guard](std::uint32_t id, const std::string& key) { guard.on_action(id, key); });

  GuardQueue queue(kMostWaitingFiles);
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < workers; ++i) pool.emplace_back([&] { guard.work(queue); });
  console::info("✓ Guard watching " + std::to_string(folders.size()) + " folder(s)");
  if (options.verbose) {
    Json watched = Json::array();
    for (const auto& folder : folders) watched.push_back(escape_path(folder));
    const std::string line = Json{{"watching", watched}}.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }

  bool reload_due = false;
  while (stop == 0) {
    const auto events = watch.wait(reload_due ? kSignaturesSettleMs : -1);
    if (stop != 0) break;
    if (events.empty() && reload_due) {
      reload_due = false;
      guard.reload_engine();
      continue;
    }
    bool settings_changed = false;
    for (const auto& event : events) {
      if (event.folder == signatures) {
        if (event.kind != platform::WatchEventKind::FileFinished ||
            is_signature_file_name(event.name)) {
          reload_due = true;
        }
        continue;
      }
      if (settings_folder && event.folder == *settings_folder) {
        settings_changed = settings_changed || event.name == "guard.json";
        continue;
      }
      switch (event.kind) {
        case platform::WatchEventKind::FileFinished:
          if (!is_partial_download(event.name)) {
            queue.add_file(event.folder, joined(event.folder, event.name));
          }
          break;
        case platform::WatchEventKind::Overflow:
          queue.add_folder(event.folder);
          break;
        case platform::WatchEventKind::FolderGone:
          console::error("⚠ " + escape_path(event.folder) + " is gone; no longer watched");
          break;
      }
    }
    if (settings_changed) {
      const GuardSettings fresh = load_guard_settings();
      if (!fresh.enabled) break;
      guard.set_action(fresh.action);
      const auto chosen = guard_folders(fresh);
      for (const auto& folder : folders) {
        if (std::find(chosen.begin(), chosen.end(), folder) == chosen.end()) watch.remove(folder);
      }
      for (const auto& folder : chosen) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
          (void)watch.add(folder);
        }
      }
      folders = chosen;
    }
  }
  queue.close();
  for (auto& worker : pool) worker.join();
  guard.save_record();
  return 0;
}

}  // namespace brivantor

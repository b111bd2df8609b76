#include "commands/clamav_scanner/clamav_scanner.h"

#include <clamav.h>
#include <tbb/blocked_range.h>
#include <tbb/concurrent_vector.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <numeric>

#include "commands/allowed/allowed_list.h"
#include "commands/clamav_scanner/clamav_database.h"
#include "commands/clamav_scanner/clamav_updater.h"
#include "commands/clamav_scanner/detection_kind.h"
#include "commands/clamav_scanner/quarantine_rescan.h"
#include "commands/clamav_scanner/scan_record.h"
#include "commands/keep/keep_list.h"
#include "core/event_names.h"

namespace brivantor {
namespace {

constexpr std::uint32_t kProgressEvery = 50;

// The shortest decimal text of a single-precision value, so 41.666668 does not come out as
// 41.66666793823242.
Json single_precision_json(float value) {
  if (!std::isfinite(value)) return nullptr;
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::stod(std::string(text, written.ptr));
}

ClamScanResult scan_under_read_lock(EngineState& state, const std::string& path,
                                    ScanRecord* verdicts) {
  auto lock = lock_for_reading(state);
  if (!lock) {
    ClamScanResult failed;
    failed.path = escape_path(path);
    failed.error = lock.error();
    return failed;
  }
  // After a reload mid-scan the record speaks for signatures that are gone.
  if (verdicts != nullptr && verdicts->fingerprint() != state.fingerprint) verdicts = nullptr;
  return scan_one_file(state, path, ScanSettings{}, verdicts);
}

// The record for the signatures loaded now, or none when the engine is not loaded.
std::optional<ScanRecord> record_for_engine(EngineState& state,
                                            const std::optional<std::string>& record_file) {
  if (!record_file) return std::nullopt;
  std::string fingerprint;
  {
    auto lock = lock_for_reading(state);
    if (!lock || !state.usable()) return std::nullopt;
    fingerprint = state.fingerprint;
  }
  return load_scan_record(*record_file, std::move(fingerprint));
}

std::int64_t seconds_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Json clam_scan_stats(std::uint32_t signatures_loaded) {
  return Json{{"files_scanned", 0},      {"files_infected", 0},
              {"files_clean", 0},        {"files_error", 0},
              {"total_scan_time_ms", 0}, {"signatures_loaded", signatures_loaded}};
}

// A detection of content the person allowed is reported apart and counts as no threat.
void mark_allowed(const AllowedList& allowed, const std::string& path, ClamScanResult& result) {
  if (!result.is_infected || !result.virus_name) return;
  if (!is_allowed(allowed, path, *result.virus_name)) return;
  result.is_infected = false;
  result.allowed = true;
}

}  // namespace

bool signature_engine_built() { return true; }

EngineState& process_engine_state() {
  static auto* state = new EngineState();  // never freed: scans may still run at exit
  return *state;
}

CancelSource& process_cancel_flag() {
  static CancelSource flag;
  return flag;
}

Json to_json(const ClamScanProgress& progress) {
  return Json{{"current_file", progress.current_file},
              {"files_scanned", progress.files_scanned},
              {"files_total", progress.files_total},
              {"threats_found", progress.threats_found},
              {"percentage", single_precision_json(progress.percentage)}};
}

float progress_percentage(std::uint32_t scanned, std::uint32_t total) {
  if (total == 0) return 100.0f;
  return static_cast<float>(scanned) / static_cast<float>(total) * 100.0f;
}

Json summary_json(const FolderScan& scan, const Selection& selection) {
  return Json{{"outcome", scan.outcome == ScanOutcome::Cancelled ? kCancelledCode : "completed"},
              {"files_scanned", scan.files_scanned},
              {"bytes_scanned", scan.bytes_scanned},
              {"threats_found", scan.threats_found},
              {"folders_too_deep", selection.folders_too_deep},
              {"unreadable", selection.unreadable},
              {"stopped_at_bound", selection.stopped_at_bound}};
}

FolderScan scan_selected_files(EngineState& state, CancelSource& cancel,
                               const std::vector<SelectedFile>& files, EventSink& window,
                               std::size_t workers, const std::optional<std::string>& record_file) {
  std::optional<ScanRecord> verdicts = record_for_engine(state, record_file);
  ScanRecord* record = verdicts ? &*verdicts : nullptr;
  const auto total = static_cast<std::uint32_t>(files.size());
  std::atomic<std::uint32_t> scanned{0};
  std::atomic<std::uint32_t> threats{0};
  std::atomic<std::uint64_t> bytes{0};
  const CancelToken stop = cancel.token();
  const AllowedList allowed = read_allowed_list();

  // Kept records carry their selection index, so they come back in selection order whoever
  // scanned them; clean files, the vast majority, leave nothing behind.
  tbb::concurrent_vector<std::pair<std::size_t, ClamScanResult>> kept;
  const auto scan_one = [&](std::size_t index) {
    if (stop.cancelled()) return;
    ClamScanResult result = scan_under_read_lock(state, files[index].path, record);
    mark_allowed(allowed, files[index].path, result);
    const std::uint32_t n = scanned.fetch_add(1) + 1;
    bytes.fetch_add(files[index].size);
    if (result.is_infected) threats.fetch_add(1);
    if (n % kProgressEvery == 0 || n == total || result.is_infected) {
      emit(window, events::kClamavScanProgress,
           to_json(ClamScanProgress{result.path, n, total, threats.load(),
                                    progress_percentage(n, total)}));
    }
    if (result.is_infected || result.error || result.allowed)
      kept.emplace_back(index, std::move(result));
  };

  // The biggest files go first: a big file picked up last would keep one worker busy while the
  // others stand idle.
  std::vector<std::size_t> order(files.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return files[a].size > files[b].size; });

  const int concurrency =
      workers > 0 ? static_cast<int>(workers) : tbb::info::default_concurrency();
  tbb::task_arena pool(concurrency);
  pool.execute([&] {
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, files.size(), 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
          for (std::size_t i = range.begin(); i != range.end(); ++i) scan_one(order[i]);
        },
        tbb::simple_partitioner());
  });

  FolderScan scan;
  scan.files_scanned = scanned.load();
  scan.bytes_scanned = bytes.load();
  scan.threats_found = threats.load();
  if (stop.cancelled()) {
    scan.outcome = ScanOutcome::Cancelled;
    const std::uint32_t done = scanned.load();
    const float percentage =
        static_cast<float>(done) / static_cast<float>(total) * 100.0f;  // NaN (null) when empty
    emit(window, events::kClamavScanProgress,
         to_json(ClamScanProgress{"Scan annulé", done, total, threats.load(), percentage}));
    emit(window, events::kClamavScanCancelled, Json{{"cancelled", true}});
  } else {
    emit(window, events::kClamavScanProgress,
         to_json(ClamScanProgress{"Scan terminé", scanned.load(), total, threats.load(), 100.0f}));
  }

  if (verdicts) save_scan_record(*verdicts, *record_file);

  std::sort(kept.begin(), kept.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  scan.kept.reserve(kept.size());
  for (auto& [index, record] : kept) scan.kept.push_back(std::move(record));
  mark_owning_packages(scan.kept);
  return scan;
}

Answer initialize_clamav(EngineState& state, const std::optional<std::string>& database_path,
                         const std::string& packaged_folder) {
  // A folder named by the caller is loaded as named; otherwise the system's set may win.
  const DatabaseLocations where{database_path.value_or(default_database_folder()), packaged_folder,
                                database_path ? std::string() : system_signature_folder()};
  const auto count = initialize_engine(state, where);
  // Whatever stopped the loading, the person is told the signatures are not loaded, and why.
  if (!count) {
    return Answer::fail(ErrorCode::SignaturesFailed, count.error(),
                        count.error_details().empty() ? std::vector<std::string>{count.error()}
                                                      : count.error_details());
  }
  return Answer::ok(clam_scan_stats(*count));
}

Answer get_clamav_info(EngineState& state) {
  auto lock = lock_for_reading(state);
  if (!lock) return Answer::fail(lock);
  const char* version = cl_retver();
  return Answer::ok(
      Json{{"version", version != nullptr && version[0] != '\0' ? std::string(version)
                                                                : std::string("Unknown")},
           {"is_ready", state.usable()},
           {"signatures_loaded", state.signatures_loaded}});
}

Answer clamav_scan_file(EngineState& state, const std::string& path) {
  auto lock = lock_for_reading(state);
  if (!lock) return Answer::fail(lock);
  if (!state.usable()) {
    return Answer::fail(ErrorCode::EngineNotReady,
                        "Moteur ClamAV non initialisé. Appelez initialize_clamav d'abord.");
  }
  if (is_kept(path)) {
    ClamScanResult left_alone;
    left_alone.path = escape_path(path);
    left_alone.error = std::string(kKeptPathError);
    left_alone.error_code = ErrorCode::Kept;
    return Answer::ok(to_json(left_alone));
  }
  std::vector<ClamScanResult> result{scan_one_file(state, path)};
  mark_allowed(read_allowed_list(), path, result.front());
  mark_owning_packages(result);
  return Answer::ok(to_json(result.front()));
}

Answer clamav_scan_directory(EngineState& state, CancelSource& cancel,
                             const SelectionRequest& request, EventSink& window,
                             std::size_t workers) {
  {
    auto lock = lock_for_reading(state);
    if (!lock) return Answer::fail(lock);
    if (!state.usable())
      return Answer::fail(ErrorCode::EngineNotReady, "Moteur ClamAV non initialisé");
  }
  const auto selection = select_files(request);
  if (!selection) return Answer::fail(selection);
  const FolderScan scan = scan_selected_files(state, cancel, selection->files, window, workers,
                                              default_scan_record_file());
  emit(window, events::kClamavScanSummary, summary_json(scan, *selection));
  Json results = Json::array();
  for (const auto& record : scan.kept) results.push_back(to_json(record));
  return Answer::ok(std::move(results));
}

Answer cancel_clamav_scan(CancelSource& cancel) {
  cancel.cancel();
  return Answer::ok(true);
}

Answer get_signature_set(EngineState& state, const DatabaseLocations& where) {
  std::optional<SignatureChoice> loaded;
  {
    auto lock = lock_for_reading(state);
    if (!lock) return Answer::fail(lock);
    if (state.usable()) loaded = state.in_use;
  }
  const SignatureChoice choice = loaded ? *loaded : choose_signature_folder(where);
  Json answer = signature_set_json(choice, seconds_now());
  answer["loaded"] = loaded.has_value();
  answer["user_folder"] = escape_path(where.database_folder);
  return Answer::ok(std::move(answer));
}

Answer update_signatures(EngineState& state, const DatabaseLocations& where, EventSink& window,
                         bool show_progress) {
  UpdateSetup setup = default_update_setup();
  setup.locations = where;
  setup.show_progress = show_progress;
  setup.load_when_empty = false;
  setup.update_user_set_always = true;
  setup.on_output = [&window](std::string_view text) {
    emit(window, events::kSignatureUpdateOutput, Json{{"text", utf8_lossy(text)}});
  };
  // Without a loaded engine the user's folder is still updated, and the engine then loaded.
  const auto report = run_update_job(state, setup);
  if (!report) return Answer::fail(report);
  const char* outcome = report->outcome == UpdateOutcome::Updated       ? "updated"
                        : report->outcome == UpdateOutcome::SystemInUse ? "system"
                                                                        : "not_updated";
  const auto rescan = report->reloaded ? rescan_after_update(state) : std::nullopt;
  const Answer in_use = get_signature_set(state, where);
  return Answer::ok(
      Json{{"outcome", outcome},
           {"exit_code", report->exit_code},
           {"folder", escape_path(where.database_folder)},
           {"quarantine", rescan ? Json{{"scanned", rescan->scanned},
                                        {"no_longer_detected", rescan->no_longer_detected}}
                                 : Json(nullptr)},
           {"signatures", in_use.is_ok() ? in_use.value() : Json(nullptr)}});
}

void start_background_signature_task(Runtime& runtime) {
  runtime.spawn([] { run_background_signature_task(process_engine_state()); });
}

}  // namespace brivantor

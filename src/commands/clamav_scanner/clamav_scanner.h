#pragma once

// Signature scans of one file or of a folder, with progress events and cancellation, and the
// commands of the signature engine.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/clamav_scanner/clamav_database.h"
#include "commands/clamav_scanner/clamav_engine.h"
#include "commands/clamav_scanner/clamav_selection.h"
#include "core/answer.h"
#include "core/cancel.h"
#include "core/events.h"
#include "core/json.h"
#include "core/runtime.h"

namespace brivantor {

// Whether this build carries the signature engine; without it every scan reports the engine as
// not initialized and the page shows that the engine is not available.
bool signature_engine_built();

// The two process-wide items: the engine every command uses, and the flag that stops folder
// scans.
EngineState& process_engine_state();
CancelSource& process_cancel_flag();

struct ClamScanProgress {
  std::string current_file;
  std::uint32_t files_scanned = 0;
  std::uint32_t files_total = 0;
  std::uint32_t threats_found = 0;
  float percentage = 0;
};

Json to_json(const ClamScanProgress& progress);

// n / total × 100 in single precision; 100 for an empty scan.
float progress_percentage(std::uint32_t scanned, std::uint32_t total);

// How a folder scan ended, for callers that act on it (the command line's exit code): never
// read from the display texts of the events.
enum class ScanOutcome { Completed, Cancelled };

struct FolderScan {
  std::vector<ClamScanResult> kept;  // infected and failed records, in the order of the files
  ScanOutcome outcome = ScanOutcome::Completed;
  std::uint32_t files_scanned = 0;
  std::uint64_t bytes_scanned = 0;  // the sizes of the files scanned, as selected
  std::uint32_t threats_found = 0;
};

// The machine-readable end of a folder scan, sent after the last progress event as the payload
// of "clamav-scan-summary": `outcome` ("completed" or "cancelled"), `files_scanned`,
// `bytes_scanned`, `threats_found`, `folders_too_deep` (folders the depth bound kept the selection
// out of), `unreadable` (folders and entries below the root that could not be read) and
// `stopped_at_bound` (the file bound was reached with files left unselected).
Json summary_json(const FolderScan& scan, const Selection& selection);

// Scans `files` on a parallel pool of `workers` threads (0: one per logical processor), with
// events through `window`. With a `record_file`, files it knows clean for these signatures are
// not read again, and the clean verdicts are saved to it at the end, cancelled or not.
FolderScan scan_selected_files(EngineState& state, CancelSource& cancel,
                               const std::vector<SelectedFile>& files, EventSink& window,
                               std::size_t workers = 0,
                               const std::optional<std::string>& record_file = std::nullopt);

// The command bodies, on an explicit engine state and cancel flag.
Answer initialize_clamav(EngineState& state, const std::optional<std::string>& database_path,
                         const std::string& packaged_folder);
Answer get_clamav_info(EngineState& state);
Answer clamav_scan_file(EngineState& state, const std::string& path);
Answer clamav_scan_directory(EngineState& state, CancelSource& cancel,
                             const SelectionRequest& request, EventSink& window,
                             std::size_t workers = 0);
Answer cancel_clamav_scan(CancelSource& cancel);

// The signature set in use (the one the engine loaded; before a load, the one it would load):
// `signature_set_json`'s answer, with `loaded` telling which of the two it is and `user_folder`
// the user's own folder, the one an update fills.
Answer get_signature_set(EngineState& state, const DatabaseLocations& where);

// Updates the user's signatures, whichever set is in use, then loads the set that loads; the
// updater's output goes out as "signature-update-output" events ({"text": ...}) and, with
// `show_progress`, holds its download progress. Answers `outcome` ("updated" or "not_updated"),
// the updater's `exit_code`, the `folder` updated, the set in use afterwards as `signatures`, and
// `quarantine`: after new signatures were loaded, the rescan of the quarantine (`scanned`,
// `no_longer_detected`), else null.
Answer update_signatures(EngineState& state, const DatabaseLocations& where, EventSink& window,
                         bool show_progress);

class ScanRecord;

// A signature engine kept loaded by a watcher that runs for days (the downloads guard): loaded
// once from the signature folder in use, loaded again when that folder changes, and with the
// record of clean verdicts kept across runs, so a file met again unchanged is not read again.
class ResidentScanner {
 public:
  ResidentScanner();
  ~ResidentScanner();
  ResidentScanner(const ResidentScanner&) = delete;
  ResidentScanner& operator=(const ResidentScanner&) = delete;

  // Chooses the signature folder and loads it; fails with the loader's words.
  Status start();
  // Saves the verdicts, then loads the folder's signatures afresh; on failure no engine is left
  // and every later scan answers nothing.
  Status reload();
  void save_record();

  // Scans one file, safe on many threads at once; without an engine the record says so in its
  // error. Nothing when the engine's lock failed.
  std::optional<ClamScanResult> scan(const std::string& path);
  // Scans the file already open, so that what is acted on later can be checked to be it.
  std::optional<ClamScanResult> scan(const platform::OpenedFile& file, const std::string& path);

  const std::string& database_folder() const { return where_.database_folder; }
  std::uint32_t signatures_loaded() const { return state_.signatures_loaded; }

 private:
  // Called while nothing scans: at the start, or under the engine's write lock.
  void open_record();

  EngineState state_;
  DatabaseLocations where_;
  std::optional<std::string> record_file_;
  std::unique_ptr<ScanRecord> record_;
};

// Starts the background signature task on the runtime.
void start_background_signature_task(Runtime& runtime);

}  // namespace brivantor

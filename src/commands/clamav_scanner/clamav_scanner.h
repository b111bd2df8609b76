#pragma once

// Signature scans of one file or of a folder, with progress events and cancellation, and the
// commands of the signature engine.

#include <atomic>
#include <cstddef>
#include <cstdint>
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

// Scans `files` on a parallel pool of `workers` threads (0: one per logical processor), with
// events through `window`. Returns the infected and failed records in the order of `files`.
// With a `record_file`, files it knows clean for these signatures are not read again, and the
// clean verdicts are saved to it at the end, cancelled or not.
std::vector<ClamScanResult> scan_selected_files(
    EngineState& state, CancelSource& cancel, const std::vector<SelectedFile>& files,
    EventSink& window, std::size_t workers = 0,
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

// Starts the background signature task on the runtime.
void start_background_signature_task(Runtime& runtime);

}  // namespace brivantor

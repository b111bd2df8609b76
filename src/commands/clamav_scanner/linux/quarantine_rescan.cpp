#include "commands/clamav_scanner/quarantine_rescan.h"

#include "commands/guard/notices.h"
#include "commands/quarantine/inert_content.h"
#include "commands/quarantine/quarantine_store.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace brivantor {
namespace {

enum class Verdict { Detected, NotDetected, NotScanned };

// The entry's content, decoded in memory and checked against its digest, scanned with the engine.
Verdict scan_entry(EngineState& state, const QuarantineStore& store,
                   const QuarantineRecord& record) {
  const ScanSettings settings;
  if (!record.sha256 || record.size > settings.largest_file) return Verdict::NotScanned;
  auto data = store.folder().open_file(entry_file_name(record.id, EntryPart::Data));
  if (!data) return Verdict::NotScanned;
  std::string plain;
  const auto digest = read_inert_content(*data, settings.largest_file, plain);
  if (!digest || digest->sha256 != *record.sha256) return Verdict::NotScanned;
  auto lock = lock_for_reading(state);
  if (!lock) return Verdict::NotScanned;
  const ClamScanResult result = scan_content(state, plain, record.original_path, settings);
  if (result.error) return Verdict::NotScanned;
  return result.is_infected ? Verdict::Detected : Verdict::NotDetected;
}

}  // namespace

Expected<QuarantineRescan> rescan_quarantine(EngineState& state, const QuarantineStore& store) {
  {
    auto lock = lock_for_reading(state);
    if (!lock) return Expected<QuarantineRescan>::failure(lock.error());
    if (!state.usable()) {
      return Expected<QuarantineRescan>::failure(ErrorCode::EngineNotReady,
                                                 "Moteur ClamAV non initialisé");
    }
  }
  QuarantineRescan outcome;
  for (const Json& row : store.listing()) {
    if (!row["error"].is_null() || !row["id"].is_string()) continue;
    auto record = store.read_record(row["id"].get<std::string>());
    const Verdict verdict = record ? scan_entry(state, store, *record) : Verdict::NotScanned;
    if (verdict == Verdict::NotScanned) {
      ++outcome.not_scanned;
      continue;
    }
    ++outcome.scanned;
    const bool cleared = verdict == Verdict::NotDetected;
    if (cleared == record->no_longer_detected) continue;
    record->no_longer_detected = cleared;
    if (!store.write_record(*record)) {
      ++outcome.not_scanned;
    } else if (cleared) {
      ++outcome.no_longer_detected;
    }
  }
  return outcome;
}

std::optional<QuarantineRescan> rescan_after_update(EngineState& state) {
  {
    auto lock = lock_for_reading(state);
    if (!lock || !state.in_use || state.in_use->origin == SignatureOrigin::Packaged) {
      return std::nullopt;
    }
  }
  // Opening the store would make the folder: without one there is nothing to rescan.
  const auto data_folder = platform::local_app_data_folder();
  if (!data_folder || !platform::entry_metadata(*data_folder + "/Brivantor/quarantine")) {
    return std::nullopt;
  }
  auto store = QuarantineStore::open(*data_folder);
  if (!store) return std::nullopt;
  auto rescan = rescan_quarantine(state, *store);
  if (!rescan) return std::nullopt;
  if (rescan->no_longer_detected > 0) {
    (void)tell(no_longer_detected_notice(notice_language(), rescan->no_longer_detected));
  }
  return *rescan;
}

}  // namespace brivantor

#pragma once

// What a recorded command's call adds to its history record (counts, detections, actions), read
// from the call's own result. Commands whose areas answer only JSON are read from that answer.

#include <functional>
#include <vector>

#include "commands/analyzer/large_files.h"
#include "commands/cleaner/cleaner.h"
#include "commands/malware_detector/malware_detector.h"
#include "core/answer.h"
#include "core/args.h"
#include "core/events.h"
#include "core/history_record.h"

namespace brivantor {

void record_cleaning_scan(const Args& args, const CleaningScan& scan, HistoryRecord& record);
// The record's root is the category asked for, else the clean's own name.
void record_clean(const Args& args, const CleanResult& clean, HistoryRecord& record);
// The roots are the names asked for ("ids"); a cleaner left as it was is an action "skipped".
void record_cleaners(const Args& args, const Answer& answer, HistoryRecord& record);
// Each path asked for, as deleted or failed with the deletion's own words ("paths").
void record_deletion(const Args& args, const DeletionTally& tally, HistoryRecord& record);
void record_malware_findings(const Args& args, const std::vector<MalwareFile>& findings,
                             HistoryRecord& record);
void record_junk(const Args& args, const Json& junk, HistoryRecord& record);

void record_signature_file(const Args& args, const Answer& answer, HistoryRecord& record);

// A folder scan's answer, with the summary its events gave (the count of files it scanned).
struct SignatureFolderScan {
  Answer answer;
  Json summary;
};
// Runs `scan`, forwarding every event to `window`.
SignatureFolderScan watch_folder_scan(EventSink& window,
                                      const std::function<Answer(EventSink&)>& scan);
inline Answer to_answer(SignatureFolderScan scan) { return std::move(scan.answer); }
inline bool worth_recording(const SignatureFolderScan& scan) { return scan.answer.is_ok(); }
void record_signature_folder(const Args& args, const SignatureFolderScan& scan,
                             HistoryRecord& record);

// Each path asked for, as trashed or failed with the move's own words ("paths").
void record_trash(const Args& args, const Answer& answer, HistoryRecord& record);
void record_duplicate_outcomes(const Args& args, const Answer& answer, HistoryRecord& record);
void record_quarantine_moves(const Args& args, const Answer& answer, HistoryRecord& record);
void record_restore(const Args& args, const Answer& answer, HistoryRecord& record);
void record_quarantine_deletion(const Args& args, const Answer& answer, HistoryRecord& record);
void record_allowance(const Args& args, const Answer& answer, HistoryRecord& record);

}  // namespace brivantor

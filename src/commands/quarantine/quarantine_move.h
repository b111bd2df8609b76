#pragma once

// Moving one file into the quarantine so that no crash at any point loses it: the record goes
// in first; then the original is renamed in (same file system) or copied in inert form and
// removed only once the copy is durable (another file system). After every step the file is
// either still at its place or complete in the quarantine, and opening the store finishes the
// rest.

#include <functional>
#include <optional>
#include <string>

#include "commands/quarantine/quarantine_record.h"
#include "commands/quarantine/quarantine_store.h"
#include "core/expected.h"
#include "platform/file_version.h"
#include "platform/files.h"

namespace brivantor {

enum class MoveStep {
  RecordWritten,
  RenamedIn,  // same file system only
  InertWritten,
  RecordCompleted,
  OriginalRemoved,
};

// Answers true to stop right after a step, leaving everything as a crash there would.
using MoveInterruption = std::function<bool(MoveStep)>;

// What was scanned and found, so that the file moved is that very file: another one put in its
// place since (or the same one changed), or none, fails the move with ErrorCode::NotFound (the
// file scanned is not there) and is left alone.
using ScannedVersion = std::optional<platform::FileVersion>;

// Whether the file now at the name is the one scanned: same identity, size and modification
// time. The change time is left out: moving a file away and back changes it, not the content.
bool is_scanned_file(const platform::FileFacts& now, const platform::FileVersion& scanned);

inline constexpr std::string_view kMovedAwayError =
    "moved before it could be quarantined; what is there now was left alone";

Expected<QuarantineRecord> quarantine_file(const QuarantineStore& store, const std::string& path,
                                           const std::optional<std::string>& reason,
                                           const platform::OpenFiles& in_use,
                                           const MoveInterruption& stop_after = {},
                                           const ScannedVersion& scanned = std::nullopt);

}  // namespace brivantor

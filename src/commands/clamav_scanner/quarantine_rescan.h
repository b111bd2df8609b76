#pragma once

// After the signatures change, what the quarantine holds is scanned again: an entry the new
// signatures no longer detect (a false alarm since corrected) is marked, so that the person is
// offered to restore it. Nothing is ever restored here.

#include <cstdint>
#include <optional>

#include "commands/clamav_scanner/clamav_engine.h"
#include "core/expected.h"
#include "core/locale_language.h"
#include "platform/notifications.h"

namespace brivantor {

class QuarantineStore;

struct QuarantineRescan {
  std::uint32_t scanned = 0;             // entries whose content was scanned again
  std::uint32_t no_longer_detected = 0;  // entries this scan marked
  std::uint32_t not_scanned = 0;         // damaged, too large or unscannable: left as they were
};

// Scans every entry's content again, in memory, with the loaded engine, and marks each entry as
// no longer detected or not. Fails when the engine is not loaded: an empty engine finds nothing,
// and would clear everything.
Expected<QuarantineRescan> rescan_quarantine(EngineState& state, const QuarantineStore& store);

// "N quarantined files are no longer detected", in the person's language.
platform::Notification no_longer_detected_notice(Language language, std::uint32_t count);

// After an update that loaded other signatures: rescans the user's quarantine and tells the
// person how many entries are no longer detected (a notification, else a line on stderr).
// Nothing when no rescan was made: no quarantine, or only the small packaged set is loaded, which
// would clear what the real signatures found.
std::optional<QuarantineRescan> rescan_after_update(EngineState& state);

}  // namespace brivantor

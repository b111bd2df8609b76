#pragma once

// Which detections are certain and which are doubtful. A signature names a known threat; the
// engine's heuristics (an encrypted archive or document, macros, a damaged executable) only say
// that content could not be judged or looks odd: a password-protected zip is not a threat.

#include <string_view>
#include <vector>

#include "commands/clamav_scanner/clamav_engine.h"

namespace brivantor {

// True for the engine's heuristic findings, whatever their release calls them.
bool is_doubtful_detection(std::string_view threat);

// Sets `package` on each infected record whose scanned file belongs to an installed package.
void mark_owning_packages(std::vector<ClamScanResult>& records);

}  // namespace brivantor

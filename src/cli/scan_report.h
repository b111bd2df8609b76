#pragma once

// The words of a signature scan on a terminal: the progress line, the verdict lines and the
// closing summary.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/locale_language.h"

namespace brivantor::cli {

struct ScanTally {
  std::uint64_t handled = 0;  // files taken up, whatever came of them
  std::uint64_t infected = 0;
  std::uint64_t errors = 0;
  std::uint64_t skipped = 0;  // larger than the engine takes

  // Files the engine read through, clean or infected.
  std::uint64_t scanned() const {
    return handled > errors + skipped ? handled - errors - skipped : 0;
  }
};

struct ScanSummary {
  ScanTally tally;
  std::uint64_t signatures = 0;
  std::string engine_version;
  std::vector<std::string> signature_set;  // which set was in use and how fresh, in words
  double seconds = 0;
  bool cancelled = false;
  std::uint64_t folders_too_deep = 0;
  std::uint64_t unreadable = 0;  // folders and entries below the roots that could not be read
};

// "files done/total, per cent, current file" from a progress payload, within `width` columns.
std::string progress_line(const Json& progress, std::size_t width);

// One result record (of a file already counted as handled): counted, and the line people read
// ("PATH: NAME FOUND" for an infected file, "PATH: REASON ERROR" for one that could not be scanned;
// none for a clean file).
struct RecordLine {
  std::string text;
  bool to_stderr = false;
};
std::vector<RecordLine> record_lines(const Json& record, ScanTally& tally);

std::vector<std::string> summary_lines(const ScanSummary& summary);

// "20,000" in English, "20 000" in French.
std::string grouped_count(std::uint64_t count, Language language);

// 0 nothing found, 1 something found, 2 an error and nothing found; a cancelled scan never
// passes for clean: 1 when it found something, else 130 (as a shell reports an interrupt). A scan
// that stopped at its file bound did not look at everything: 2 unless it found something.
int scan_exit_code(const ScanTally& tally, bool cancelled, bool stopped_at_bound = false);

}  // namespace brivantor::cli

#pragma once

// The signature engine: one compiled libclamav engine, its signature count and a ready flag,
// behind a reader-writer lock. Scans share the engine under the read side; loading and reloading
// take the write side.

#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "commands/clamav_scanner/signature_set.h"
#include "core/error_code.h"
#include "core/expected.h"
#include "core/json.h"
#include "platform/file_version.h"

// The library's engine and option words, defined by <clamav.h> where they are used.
struct cl_engine;
struct cl_scan_options;

namespace brivantor {

// The fixed scan settings; the library's option words follow from the switches.
struct ScanSettings {
  std::uint64_t largest_file = 104'857'600;  // 100 MiB; larger files never reach the library
  int full_walk_depth = 17;
  bool parse_archive = true;
  bool parse_mail = true;
  bool parse_ole2 = true;
  bool parse_pdf = true;
  bool parse_html = true;
  bool parse_pe = true;
  bool heuristic_alerts = true;
};

cl_scan_options library_scan_options(const ScanSettings& settings);

struct ClamScanResult {
  std::string path;
  bool is_infected = false;
  std::optional<std::string> virus_name;
  std::uint64_t scan_time_ms = 0;
  std::optional<std::string> error;
  // What kind of failure `error` is, so that readers never go by its words; written
  // "error_code" beside it.
  ErrorCode error_code = ErrorCode::Failed;
  // The values the error's text names (the size limit), written "error_details" when present.
  std::vector<std::string> error_details{};
  // A detection of content the person allowed: not infected, and written "allowed": true.
  bool allowed = false;
  // The version of the file the engine read: a later move must find this very file again. Written
  // "scanned" for infected files.
  std::optional<platform::FileVersion> scanned{};
  // The installed package the file belongs to, when one does: written "package".
  std::optional<std::string> package{};
};

Json to_json(const ClamScanResult& result);

class EngineState {
 public:
  EngineState() = default;
  // The process-wide state is never destroyed; states owned by tests free their engine here.
  ~EngineState();
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  // Held for writing by loads and reloads, for reading by scans and information requests.
  std::shared_mutex lock;

  // Only touched under `lock`.
  cl_engine* engine = nullptr;
  std::uint32_t signatures_loaded = 0;
  bool ready = false;
  // What the loaded signatures are, for the record of clean verdicts; empty while not loaded.
  std::string fingerprint;
  // The signature folder the engine was loaded from and what it held then; none while not loaded.
  std::optional<SignatureChoice> in_use;

  bool usable() const { return engine != nullptr && ready; }
};

using ReadLock = std::shared_lock<std::shared_mutex>;
using WriteLock = std::unique_lock<std::shared_mutex>;

// Failures read "Lock error: " and the lock's own description.
Expected<ReadLock> lock_for_reading(EngineState& state);
Expected<WriteLock> lock_for_writing(EngineState& state);

// The library's words for a result code.
std::string library_code_text(int code);

// "nul byte found ..." naming where the first NUL character of `text` sits, if it holds one.
std::optional<std::string> nul_character_description(const std::string& text);

// Loads and compiles the signatures of `database_folder` unless the engine is ready already. The
// caller holds the lock for writing. Fails with the error text of the first failing step.
Status load_engine(EngineState& state, const std::string& database_folder);

// Frees the engine and leaves the state empty. The caller holds the lock for writing.
void unload_engine(EngineState& state);

class ScanRecord;

// Scans one file; the caller holds the lock for reading. Never fails as a call: problems become
// the record's error. With a `verdicts` record made for this engine's fingerprint and settings, a
// file it knows clean is answered clean unread, and a file found clean is added to it.
ClamScanResult scan_one_file(const EngineState& state, const std::string& path,
                             const ScanSettings& settings = {}, ScanRecord* verdicts = nullptr);

// Scans content held in memory (what the quarantine set aside, decoded), named `name` in the
// record; the caller holds the lock for reading. Never fails as a call.
ClamScanResult scan_content(const EngineState& state, std::string_view content,
                            const std::string& name, const ScanSettings& settings = {});

// Scans a file already open: what the engine reads is `file`'s descriptor, whatever `path` names
// by now. `path` names the file in the record. The caller holds the lock for reading.
ClamScanResult scan_opened_file(const EngineState& state, const platform::OpenedFile& file,
                                const std::string& path, const ScanSettings& settings = {},
                                ScanRecord* verdicts = nullptr);

// How many files have been handed to the library since the program started.
std::uint64_t files_handed_to_library();

}  // namespace brivantor

#pragma once

// The record of clean verdicts that outlives the process: a file whose identity, size and both
// times still equal those it had when the same signatures found it clean is answered clean
// without being opened again. Only clean verdicts are ever recorded, so whatever goes wrong with
// the record costs a scan and never hides a file.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/clamav_scanner/clamav_engine.h"
#include "platform/file_version.h"

namespace brivantor {

// Past this many files the entries least recently met are dropped.
constexpr std::size_t kRecordCapacity = 3'000'000;

// A verdict is trusted this long after the file was read, so a weekly scan reads everything
// again: a file changed through a writable mapping that was already dirty, or on a disk image
// changed while unmounted, keeps every fact the record compares.
constexpr std::int64_t kRecordLifetimeMinutes = 7 * 24 * 60;

// A verdict is recorded only for a file left alone this long before it was opened: a write in
// the same tick of the file system's clock as the last one would not move its times.
constexpr std::int64_t kSettledNanoseconds = 2'000'000'000;

// One file as it was when found clean. The path enters as a hash, so a file met under another
// name (another mount of a removable disk, say) is scanned again.
struct RecordedFile {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t path_hash = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  std::uint32_t age = 0;              // the save at which the file was last met
  std::uint32_t recorded_minute = 0;  // minutes since the epoch when it was read and found clean
};

// What identifies the signatures an engine was loaded with: the library and database versions,
// the signature count, the database path and the names, sizes and times of its files, and the
// scan settings. Any change among these makes every recorded verdict stale.
std::string signature_fingerprint(const std::string& database_path, const cl_engine* engine,
                                  std::uint32_t signatures, const ScanSettings& settings = {});

std::uint64_t record_hash(std::string_view bytes, std::uint64_t seed = 0);

// Whether a file's content can change behind the same facts (a removable disk, a disk image):
// such files are never recorded. Given the file's path and device.
using VolatileDevice = std::function<bool(const std::string&, std::uint64_t)>;

std::uint32_t current_minute();

class ScanRecord {
 public:
  // An empty record for signatures identified by `fingerprint`, as of `now_minute`.
  explicit ScanRecord(std::string fingerprint, std::size_t capacity = kRecordCapacity,
                      std::uint32_t now_minute = current_minute());

  // The record held in `bytes` when they are whole and were written for `fingerprint`; an empty
  // record otherwise. Entries older than their lifetime are gone from it.
  static ScanRecord parse(std::string_view bytes, std::string fingerprint,
                          std::size_t capacity = kRecordCapacity,
                          std::uint32_t now_minute = current_minute());

  // Replaces the test of removable and loop devices (the platform's).
  void set_volatile_device(VolatileDevice test) { volatile_device_ = std::move(test); }

  // The old entries still in force and the verdicts added since, oldest dropped past capacity:
  // in pieces, so that saving millions of entries holds them once more and not twice.
  struct Pieces {
    std::string head;
    std::vector<RecordedFile> entries;
    std::string checksum;
    std::string_view entry_bytes() const;
  };
  Pieces pieces() const;
  std::string serialize() const;  // the pieces joined

  const std::string& fingerprint() const { return fingerprint_; }
  std::size_t loaded_entries() const { return entries_.size(); }

  // Both safe to call from many scanning threads at once.
  bool known_clean(const std::string& path, const platform::FileVersion& version) const;
  // `opened_at_ns`: the wall-clock time, in the file times' clock, just before the file was
  // opened for the scan that found it clean.
  void add_clean(const std::string& path, const platform::FileVersion& version,
                 std::int64_t opened_at_ns);

 private:
  bool in_force(const RecordedFile& entry) const;
  bool on_volatile_device(const std::string& path, std::uint64_t device) const;

  std::string fingerprint_;
  std::size_t capacity_;
  std::uint32_t now_minute_;
  VolatileDevice volatile_device_;
  // Asked once per device and scan: the answer takes reading the system's device list.
  std::unique_ptr<std::mutex> devices_lock_ = std::make_unique<std::mutex>();
  std::unique_ptr<std::map<std::uint64_t, bool>> devices_ =
      std::make_unique<std::map<std::uint64_t, bool>>();
  std::vector<RecordedFile> entries_;  // sorted by identity and path, read-only once parsed
  std::unique_ptr<std::atomic<bool>[]> met_;
  std::uint32_t age_ = 1;  // the age of this save

  std::unique_ptr<std::mutex> fresh_lock_ = std::make_unique<std::mutex>();
  std::vector<RecordedFile> fresh_;
};

// Where the record lives: the program's cache folder, unless BRIVANTOR_SCAN_CACHE is "off".
std::optional<std::string> default_scan_record_file();

// The record kept in `file` for `fingerprint`; empty when missing, damaged, for other signatures,
// or not safely the user's own.
ScanRecord load_scan_record(const std::string& file, std::string fingerprint);

// Written to a new file and renamed into place. Failures are dropped: the next scan rescans.
void save_scan_record(const ScanRecord& record, const std::string& file);

}  // namespace brivantor

#include "commands/clamav_scanner/scan_record.h"

#include <clamav.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <type_traits>

#include "platform/cache_files.h"
#include "platform/folder_listing.h"
#include "platform/volume.h"

namespace brivantor {
namespace {

constexpr std::string_view kMagic = "BRIVREC1";
constexpr std::size_t kLargestFingerprint = 1 << 20;

static_assert(std::is_trivially_copyable_v<RecordedFile> && sizeof(RecordedFile) == 56);

auto key_of(const RecordedFile& file) { return std::tie(file.device, file.inode, file.path_hash); }

bool by_key(const RecordedFile& a, const RecordedFile& b) { return key_of(a) < key_of(b); }

RecordedFile entry_for(const std::string& path, const platform::FileVersion& version) {
  RecordedFile file;
  file.device = version.identity.device;
  file.inode = version.identity.inode;
  file.path_hash = record_hash(path);
  file.size = version.size;
  file.modified_ns = version.modified_ns;
  file.changed_ns = version.changed_ns;
  return file;
}

bool same_version(const RecordedFile& a, const RecordedFile& b) {
  return key_of(a) == key_of(b) && a.size == b.size && a.modified_ns == b.modified_ns &&
         a.changed_ns == b.changed_ns;
}

template <typename T>
void put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
bool take(std::string_view& in, T& value) {
  if (in.size() < sizeof value) return false;
  std::memcpy(&value, in.data(), sizeof value);
  in.remove_prefix(sizeof value);
  return true;
}

std::uint64_t mix(std::uint64_t value) {
  value ^= value >> 33;
  value *= 0xff51afd7ed558ccdULL;
  value ^= value >> 33;
  value *= 0xc4ceb9fe1a85ec53ULL;
  value ^= value >> 33;
  return value;
}

void describe_database_files(const std::string& path, std::string& out) {
  // Sorted by name: the listing order of a folder says nothing about its signatures.
  std::map<std::string, platform::FolderEntry> files;
  if (auto folder = platform::Folder::open(path)) {
    folder->list(platform::ListDetail::Everything, [&](const platform::FolderEntry& entry) {
      files.emplace(entry.name, entry);
      return true;
    });
  } else if (auto entry = platform::entry_metadata(path)) {
    files.emplace("", *entry);
  }
  for (const auto& [name, entry] : files) {
    out += "file " + std::to_string(name.size()) + ":" + name + " " + std::to_string(entry.size) +
           " " + std::to_string(entry.modified_seconds) + "." +
           std::to_string(entry.modified_nanoseconds) + "\n";
  }
}

}  // namespace

std::uint64_t record_hash(std::string_view bytes, std::uint64_t seed) {
  std::uint64_t hash = mix(seed ^ 0x9E3779B97F4A7C15ULL ^ bytes.size());
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    hash = (hash ^ mix(word)) * 0x9E3779B97F4A7C15ULL + at;
  }
  std::uint64_t tail = 0;
  // An empty view may hold no pointer at all, which memcpy must never be given.
  if (at < bytes.size()) std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
  return mix(hash ^ mix(tail ^ (bytes.size() - at)));
}

std::string signature_fingerprint(const std::string& database_path, const cl_engine* engine,
                                  std::uint32_t signatures, const ScanSettings& settings) {
  const char* library = cl_retver();
  const auto number = [engine](cl_engine_field field) {
    int failed = 0;
    const long long value = cl_engine_get_num(engine, field, &failed);
    return failed == 0 ? std::to_string(value) : std::string("?");
  };
  const cl_scan_options options = library_scan_options(settings);
  std::string text = "library " + std::string(library != nullptr ? library : "") + "\n";
  text += "signatures " + std::to_string(signatures) + "\n";
  text += "database version " + number(CL_ENGINE_DB_VERSION) + " time " +
          number(CL_ENGINE_DB_TIME) + "\n";
  text += "options " + std::to_string(options.general) + " " + std::to_string(options.parse) + " " +
          std::to_string(options.heuristic) + " " + std::to_string(options.mail) + " " +
          std::to_string(options.dev) + " largest " + std::to_string(settings.largest_file) +
          " depth " + std::to_string(settings.full_walk_depth) + "\n";
  text += "database " + std::to_string(database_path.size()) + ":" + database_path + "\n";
  describe_database_files(database_path, text);
  return text;
}

std::uint32_t current_minute() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::minutes>(now).count());
}

ScanRecord::ScanRecord(std::string fingerprint, std::size_t capacity, std::uint32_t now_minute)
    : fingerprint_(std::move(fingerprint)),
      capacity_(capacity),
      now_minute_(now_minute),
      volatile_device_(platform::on_removable_or_loop_device) {}

ScanRecord ScanRecord::parse(std::string_view bytes, std::string fingerprint, std::size_t capacity,
                             std::uint32_t now_minute) {
  ScanRecord record(std::move(fingerprint), capacity, now_minute);
  if (bytes.size() < kMagic.size() + sizeof(std::uint64_t)) return record;
  std::string_view rest = bytes;
  if (!rest.starts_with(kMagic)) return record;
  rest.remove_prefix(kMagic.size());
  std::uint64_t fingerprint_size = 0;
  std::uint32_t age = 0;
  std::uint64_t count = 0;
  if (!take(rest, fingerprint_size) || fingerprint_size > kLargestFingerprint ||
      rest.size() < fingerprint_size) {
    return record;
  }
  if (rest.substr(0, fingerprint_size) != record.fingerprint_) return record;
  rest.remove_prefix(fingerprint_size);
  std::uint64_t checksum = 0;
  if (!take(rest, age) || !take(rest, count) || count > capacity ||
      rest.size() != count * sizeof(RecordedFile) + sizeof checksum) {
    return record;
  }
  const std::string_view head = bytes.substr(0, bytes.size() - rest.size());
  const std::string_view body = rest.substr(0, count * sizeof(RecordedFile));
  std::memcpy(&checksum, rest.data() + body.size(), sizeof checksum);
  if (record_hash(body, record_hash(head)) != checksum) return record;

  std::vector<RecordedFile> entries(count);
  if (count > 0) std::memcpy(entries.data(), body.data(), body.size());
  // Lookups search by halves; entries out of order could hide one from them.
  const bool ordered = std::adjacent_find(entries.begin(), entries.end(),
                                          [](const RecordedFile& a, const RecordedFile& b) {
                                            return !by_key(a, b);
                                          }) == entries.end();
  if (!ordered) return record;

  // Expired entries go, so that lookups and saves never meet them.
  std::erase_if(entries, [&](const RecordedFile& entry) { return !record.in_force(entry); });
  record.entries_ = std::move(entries);
  record.met_ = std::make_unique<std::atomic<bool>[]>(record.entries_.size());
  record.age_ = age + 1;
  return record;
}

bool ScanRecord::known_clean(const std::string& path, const platform::FileVersion& version) const {
  const RecordedFile wanted = entry_for(path, version);
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), wanted, by_key);
  if (found == entries_.end() || !same_version(*found, wanted)) return false;
  met_[static_cast<std::size_t>(found - entries_.begin())].store(true, std::memory_order_relaxed);
  return true;
}

bool ScanRecord::in_force(const RecordedFile& entry) const {
  // A time ahead of now (a clock set back) is no more trusted than an old one.
  return entry.recorded_minute <= now_minute_ &&
         now_minute_ - entry.recorded_minute < kRecordLifetimeMinutes;
}

bool ScanRecord::on_volatile_device(const std::string& path, std::uint64_t device) const {
  {
    std::lock_guard hold(*devices_lock_);
    const auto known = devices_->find(device);
    if (known != devices_->end()) return known->second;
  }
  const bool answer = !volatile_device_ || volatile_device_(path, device);
  std::lock_guard hold(*devices_lock_);
  devices_->emplace(device, answer);
  return answer;
}

void ScanRecord::add_clean(const std::string& path, const platform::FileVersion& version,
                           std::int64_t opened_at_ns) {
  if (version.changed_ns > opened_at_ns - kSettledNanoseconds ||
      version.modified_ns > opened_at_ns - kSettledNanoseconds) {
    return;
  }
  if (on_volatile_device(path, version.identity.device)) return;
  RecordedFile entry = entry_for(path, version);
  entry.age = age_;
  entry.recorded_minute = now_minute_;
  std::lock_guard hold(*fresh_lock_);
  fresh_.push_back(entry);
}

ScanRecord::Pieces ScanRecord::pieces() const {
  std::vector<RecordedFile> kept;
  {
    std::lock_guard hold(*fresh_lock_);
    kept = fresh_;
  }
  kept.reserve(kept.size() + entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    RecordedFile entry = entries_[i];
    if (met_[i].load(std::memory_order_relaxed)) entry.age = age_;
    kept.push_back(entry);
  }
  // Fresh verdicts come first, so they win over an older entry with the same key.
  std::stable_sort(kept.begin(), kept.end(), by_key);
  kept.erase(std::unique(kept.begin(), kept.end(),
                         [](const RecordedFile& a, const RecordedFile& b) {
                           return key_of(a) == key_of(b);
                         }),
             kept.end());
  if (kept.size() > capacity_) {
    std::nth_element(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(capacity_),
                     kept.end(),
                     [](const RecordedFile& a, const RecordedFile& b) { return a.age > b.age; });
    kept.resize(capacity_);
    std::sort(kept.begin(), kept.end(), by_key);
  }

  Pieces pieces;
  pieces.head.append(kMagic);
  put(pieces.head, static_cast<std::uint64_t>(fingerprint_.size()));
  pieces.head.append(fingerprint_);
  put(pieces.head, age_);
  put(pieces.head, static_cast<std::uint64_t>(kept.size()));
  pieces.entries = std::move(kept);
  put(pieces.checksum, record_hash(pieces.entry_bytes(), record_hash(pieces.head)));
  return pieces;
}

std::string_view ScanRecord::Pieces::entry_bytes() const {
  return {reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(RecordedFile)};
}

std::string ScanRecord::serialize() const {
  const Pieces parts = pieces();
  return parts.head + std::string(parts.entry_bytes()) + parts.checksum;
}

std::optional<std::string> default_scan_record_file() {
  const char* switch_value = std::getenv("BRIVANTOR_SCAN_CACHE");
  if (switch_value != nullptr && std::string_view(switch_value) == "off") return std::nullopt;
  const auto folder = platform::program_cache_folder();
  if (!folder) return std::nullopt;
  return *folder + "/clean-files.record";
}

ScanRecord load_scan_record(const std::string& file, std::string fingerprint) {
  const std::uint64_t largest = 4096 + kLargestFingerprint + kRecordCapacity * sizeof(RecordedFile);
  const auto bytes = platform::read_private_file(file, largest);
  if (!bytes) return ScanRecord(std::move(fingerprint));
  return ScanRecord::parse(*bytes, std::move(fingerprint));
}

void save_scan_record(const ScanRecord& record, const std::string& file) {
  const ScanRecord::Pieces pieces = record.pieces();
  (void)platform::replace_private_file(file, {pieces.head, pieces.entry_bytes(), pieces.checksum});
}

}  // namespace brivantor

#include "commands/clamav_scanner/clamav_scanner.h"
#include "commands/clamav_scanner/scan_record.h"

namespace brivantor {

ResidentScanner::ResidentScanner() = default;
ResidentScanner::~ResidentScanner() = default;

Status ResidentScanner::start() {
  where_ = default_database_locations();
  auto loaded = initialize_engine(state_, where_);
  if (!loaded) return Status::failure(loaded.error());
  open_record();
  return {};
}

Status ResidentScanner::reload() {
  save_record();
  auto lock = lock_for_writing(state_);
  if (!lock) return Status::failure(lock.error());
  unload_engine(state_);
  record_.reset();
  // Chosen afresh: the set that loads now, which need not be the one loaded before.
  if (auto loaded = load_chosen_folder(state_, where_); !loaded) return loaded;
  open_record();
  return {};
}

void ResidentScanner::save_record() {
  auto lock = lock_for_reading(state_);
  if (lock && record_ && record_file_) save_scan_record(*record_, *record_file_);
}

std::optional<ClamScanResult> ResidentScanner::scan(const std::string& path) {
  // The record is safe for many scanning threads at once; it is replaced only under the write
  // side of the same lock.
  auto lock = lock_for_reading(state_);
  if (!lock) return std::nullopt;
  return scan_one_file(state_, path, {}, record_.get());
}

std::optional<ClamScanResult> ResidentScanner::scan(const platform::OpenedFile& file,
                                                    const std::string& path) {
  auto lock = lock_for_reading(state_);
  if (!lock) return std::nullopt;
  return scan_opened_file(state_, file, path, {}, record_.get());
}

void ResidentScanner::open_record() {
  record_file_ = default_scan_record_file();
  record_.reset();
  if (record_file_ && !state_.fingerprint.empty()) {
    record_ = std::make_unique<ScanRecord>(load_scan_record(*record_file_, state_.fingerprint));
  }
}

}  // namespace brivantor

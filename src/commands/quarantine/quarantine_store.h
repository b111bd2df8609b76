#pragma once

// The quarantine folder: one inert content file and one record per entry, named by the entry's
// id. Whoever holds a store holds the folder's lock, so two calls (or two processes) never see
// each other's half-done work; opening it first completes or undoes whatever a crash cut short.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/quarantine/quarantine_record.h"
#include "core/expected.h"
#include "core/json.h"
#include "platform/file_handles.h"

namespace brivantor {

enum class EntryPart {
  Record,   // ID.json
  Data,     // ID.data: the complete inert content
  Moving,   // ID.moving: the original, renamed in and not yet made inert
  Partial,  // ID.partial: inert content being written
  RecordPartial,
};

std::string entry_file_name(const std::string& id, EntryPart part);

// What a restore's temporary file is called, beside its final name, before its uuid.
inline constexpr std::string_view kRestorePrefix = ".brivantor-restore-";

// Why an entry with a file that is not the user's own is refused.
std::string foreign_entry_error(const std::string& id);

class QuarantineStore {
 public:
  // The quarantine below the user's local application data folder.
  static Expected<QuarantineStore> open_default();
  // The quarantine below `data_folder` (Brivantor/quarantine), created owner-only when missing.
  static Expected<QuarantineStore> open(const std::string& data_folder);

  const platform::OpenFolder& folder() const { return folder_; }
  bool has(const std::string& id, EntryPart part) const;
  // Whether every file the store wrote for the entry is the user's own. Another user may have
  // put files here while the folder was open to them; such an entry is never read, listed or
  // restored.
  bool owned(const std::string& id) const;

  // Replaces the entry's record as a whole: a reader sees the old record or the new one.
  Expected<platform::Done> write_record(const QuarantineRecord& record) const;
  Expected<QuarantineRecord> read_record(const std::string& id) const;

  // Every entry, newest first, damaged ones last with their error.
  Json listing() const;

  // Removes every file of the entry, the record last; fails when there was nothing to remove.
  Expected<platform::Done> remove_entry(const std::string& id) const;

 private:
  explicit QuarantineStore(platform::OpenFolder folder) : folder_(std::move(folder)) {}
  std::vector<std::string> entry_ids() const;
  void recover(const std::string& id) const;
  void remove_restore_leftover(QuarantineRecord& record) const;
  platform::OpenFolder folder_;
};

}  // namespace brivantor

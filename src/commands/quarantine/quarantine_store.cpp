#include "commands/quarantine/quarantine_store.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "commands/quarantine/inert_content.h"
#include "core/console.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"

namespace brivantor {
namespace {

using platform::Done;

struct PartSuffix {
  EntryPart part;
  const char* suffix;
};

constexpr std::array<PartSuffix, 5> kSuffixes = {{{EntryPart::Record, ".json"},
                                                  {EntryPart::Data, ".data"},
                                                  {EntryPart::Moving, ".moving"},
                                                  {EntryPart::Partial, ".partial"},
                                                  {EntryPart::RecordPartial, ".json-partial"}}};

// Records are a few hundred bytes; anything much larger is not one of ours.
constexpr std::size_t kRecordLimit = std::size_t{64} * 1024;

Expected<std::string> read_small_file(platform::OpenFile& file) {
  std::string text;
  char buffer[4096];
  for (;;) {
    auto got = file.read(buffer, sizeof buffer);
    if (!got) return Expected<std::string>::failure(got.error());
    if (*got == 0) return text;
    text.append(buffer, *got);
    if (text.size() > kRecordLimit) return Expected<std::string>::failure("record too large");
  }
}

bool newer_first(const QuarantineRecord& a, const QuarantineRecord& b) {
  return std::pair(a.quarantined_seconds, a.quarantined_nanoseconds) >
         std::pair(b.quarantined_seconds, b.quarantined_nanoseconds);
}

}  // namespace

std::string entry_file_name(const std::string& id, EntryPart part) {
  for (const auto& [known, suffix] : kSuffixes) {
    if (known == part) return id + suffix;
  }
  return id;
}

std::string foreign_entry_error(const std::string& id) {
  return "Entrée de quarantaine d'un autre utilisateur, refusée: " + id;
}

Expected<QuarantineStore> QuarantineStore::open_default() {
  const auto data_folder = platform::local_app_data_folder();
  if (!data_folder) {
    return Expected<QuarantineStore>::failure("Impossible de trouver le dossier de données");
  }
  return open(*data_folder);
}

Expected<QuarantineStore> QuarantineStore::open(const std::string& data_folder) {
  const std::string failure = "Impossible d'ouvrir le dossier de quarantaine: ";
  auto folder = platform::open_private_folder(data_folder, {"Brivantor", "quarantine"});
  if (!folder) return Expected<QuarantineStore>::failure(failure + folder.error());
  auto locked = folder->lock();
  if (!locked) return Expected<QuarantineStore>::failure(failure + locked.error());
  QuarantineStore store(std::move(*folder));
  for (const std::string& id : store.entry_ids()) store.recover(id);
  return store;
}

bool QuarantineStore::has(const std::string& id, EntryPart part) const {
  return folder_.entry_facts(entry_file_name(id, part)).has_value();
}

bool QuarantineStore::owned(const std::string& id) const {
  return std::all_of(kSuffixes.begin(), kSuffixes.end(), [&](const PartSuffix& part) {
    // The original renamed in keeps its owner, who may be another user when root quarantined it.
    if (part.part == EntryPart::Moving) return true;
    const auto facts = folder_.entry_facts(id + part.suffix);
    return !facts || facts->owned_by_user;
  });
}

std::vector<std::string> QuarantineStore::entry_ids() const {
  std::set<std::string> ids;
  for (const std::string& name : folder_.names()) {
    for (const auto& [part, suffix] : kSuffixes) {
      const std::string_view text(name);
      if (!text.ends_with(suffix)) continue;
      const std::string id(text.substr(0, text.size() - std::string_view(suffix).size()));
      if (is_entry_id(id)) ids.insert(id);
    }
  }
  return {ids.begin(), ids.end()};
}

Expected<Done> QuarantineStore::write_record(const QuarantineRecord& record) const {
  const std::string partial = entry_file_name(record.id, EntryPart::RecordPartial);
  folder_.remove(partial);
  auto file = folder_.create_file(partial);
  if (!file) return Expected<Done>::failure(file.error());
  auto written = file->write_all(stored_record_text(record));
  if (written) written = file->sync();
  if (!written) {
    folder_.remove(partial);
    return written;
  }
  const auto moved =
      folder_.move(partial, folder_, entry_file_name(record.id, EntryPart::Record), true);
  if (moved.result != platform::MoveResult::Moved) {
    folder_.remove(partial);
    return Expected<Done>::failure(moved.error);
  }
  return folder_.sync();
}

Expected<QuarantineRecord> QuarantineStore::read_record(const std::string& id) const {
  auto file = folder_.open_file(entry_file_name(id, EntryPart::Record));
  if (!file) return Expected<QuarantineRecord>::failure("Enregistrement de quarantaine illisible");
  const auto facts = file->facts();
  if (!facts || !facts->owned_by_user) {
    return Expected<QuarantineRecord>::failure(foreign_entry_error(id));
  }
  auto text = read_small_file(*file);
  if (!text) return Expected<QuarantineRecord>::failure("Enregistrement de quarantaine illisible");
  return parse_stored_record(*text, id);
}

// The move writes the record first and removes it last, so the files present tell exactly how
// far an interrupted move, restore or deletion got.
void QuarantineStore::recover(const std::string& id) const {
  if (!owned(id)) return;  // listed as refused; nothing of it is touched
  folder_.remove(entry_file_name(id, EntryPart::Partial));
  folder_.remove(entry_file_name(id, EntryPart::RecordPartial));
  auto record = read_record(id);
  if (record && record->restoring) remove_restore_leftover(*record);
  if (has(id, EntryPart::Moving)) {
    // The original was renamed in but not yet made inert: finish the job.
    const std::string partial = entry_file_name(id, EntryPart::Partial);
    auto raw = folder_.open_file(entry_file_name(id, EntryPart::Moving));
    if (!raw) return;
    auto inert = folder_.create_file(partial);
    if (!inert) return;
    auto digest = write_inert(*raw, *inert);
    if (!digest || !inert->sync()) {
      folder_.remove(partial);
      return;
    }
    if (folder_.move(partial, folder_, entry_file_name(id, EntryPart::Data), true).result !=
        platform::MoveResult::Moved) {
      return;
    }
    folder_.sync();
    if (record) {
      record->sha256 = digest->sha256;
      if (!write_record(*record)) return;
    }
    folder_.remove(entry_file_name(id, EntryPart::Moving));
    folder_.sync();
    return;
  }
  if (!has(id, EntryPart::Data)) {
    // A move that never got the content in, or a restore or deletion that had removed it.
    if (has(id, EntryPart::Record)) {
      folder_.remove(entry_file_name(id, EntryPart::Record));
      folder_.sync();
    }
    return;
  }
  if (record && !record->sha256) {
    auto data = folder_.open_file(entry_file_name(id, EntryPart::Data));
    if (!data) return;
    auto digest = read_inert(*data, nullptr);
    if (!digest) return;
    record->sha256 = digest->sha256;
    write_record(*record);
  }
}

// Only a file of the user's own, under the name the restore gave it, is removed.
void QuarantineStore::remove_restore_leftover(QuarantineRecord& record) const {
  std::string name;
  auto folder = platform::open_parent_folder(*record.restoring, name);
  if (folder && name.starts_with(kRestorePrefix)) {
    const auto facts = folder->entry_facts(name);
    if (facts && facts->kind == platform::EntryKind::File && facts->owned_by_user &&
        folder->remove(name)) {
      folder->sync();
    }
  }
  record.restoring.reset();
  write_record(record);
}

Json QuarantineStore::listing() const {
  std::vector<QuarantineRecord> records;
  Json damaged = Json::array();
  for (const std::string& id : entry_ids()) {
    if (!owned(id)) {
      console::error("✗ " + foreign_entry_error(id));
      damaged.push_back(damaged_listing_json(id, foreign_entry_error(id)));
      continue;
    }
    if (!has(id, EntryPart::Data)) {
      damaged.push_back(damaged_listing_json(id, "Mise en quarantaine inachevée"));
      continue;
    }
    auto record = read_record(id);
    if (!record) {
      console::error("✗ " + record.error() + ": " + id);
      damaged.push_back(damaged_listing_json(id, record.error()));
      continue;
    }
    records.push_back(std::move(*record));
  }
  std::stable_sort(records.begin(), records.end(), newer_first);
  Json rows = Json::array();
  for (const auto& record : records) rows.push_back(listing_json(record));
  for (auto& row : damaged) rows.push_back(std::move(row));
  return rows;
}

Expected<Done> QuarantineStore::remove_entry(const std::string& id) const {
  bool removed_any = false;
  for (const EntryPart part : {EntryPart::Data, EntryPart::Moving, EntryPart::Partial,
                               EntryPart::RecordPartial, EntryPart::Record}) {
    if (!has(id, part)) continue;
    auto removed = folder_.remove(entry_file_name(id, part));
    if (!removed) return removed;
    removed_any = true;
  }
  if (!removed_any) return Expected<Done>::failure("Entrée de quarantaine introuvable: " + id);
  return folder_.sync();
}

}  // namespace brivantor

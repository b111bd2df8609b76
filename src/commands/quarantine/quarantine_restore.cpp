#include "commands/quarantine/quarantine_restore.h"

#include "commands/quarantine/inert_content.h"
#include "commands/quarantine/restore_rights.h"
#include "core/json.h"
#include "platform/file_handles.h"
#include "platform/uuid.h"

namespace brivantor {
namespace {

using platform::Done;
using Restored = Expected<std::string>;

std::string exists_error(const std::string& path) {
  return "Un fichier existe déjà: " + escape_path(path);
}

// The recorded owner and group first, then the mode: a change of owner clears the set-id bits.
Expected<Done> give_rights(platform::OpenFile& plain, const QuarantineRecord& record) {
  const RestoreRights rights = restore_rights(record, platform::acting_user());
  std::uint32_t mode = rights.mode;
  if (rights.owner || rights.group) {
    if (!plain.set_owner(rights.owner, rights.group)) {
      mode = mode_after_failed_chown(mode, rights.owner.has_value());
    }
  }
  return plain.set_mode(mode);
}

// Writes the plain content beside its final name, complete with owner, mode and times, so that
// the final name appears in one step or not at all.
Expected<Done> write_beside(const platform::OpenFolder& folder, const std::string& temporary,
                            platform::OpenFile& data, const QuarantineRecord& record) {
  auto plain = folder.create_file(temporary);
  if (!plain) return Expected<Done>::failure(plain.error());
  auto digest = read_inert(data, &*plain);
  if (!digest) return Expected<Done>::failure(digest.error());
  if (!record.sha256 || digest->sha256 != *record.sha256 || digest->size != record.size) {
    return Expected<Done>::failure("Le contenu en quarantaine ne correspond plus à son empreinte");
  }
  auto done = give_rights(*plain, record);
  if (done) done = plain->set_modified(record.modified_seconds, record.modified_nanoseconds);
  if (done) done = plain->sync();
  return done;
}

bool same_folder(const platform::OpenFolder& a, const platform::OpenFolder& b) {
  const auto first = a.facts();
  const auto second = b.facts();
  return first && second && first->identity == second->identity;
}

// The temporary file's name goes into the record before the file exists: a restore killed while
// writing leaves the plain content there, and the next opening of the store removes it.
Expected<Done> note_restoring(const QuarantineStore& store, QuarantineRecord& record,
                              const std::optional<std::string>& temporary_path) {
  record.restoring = temporary_path;
  return store.write_record(record);
}

// `name` put in place of the last component of `path`, which names the same folder's entry.
std::string sibling_path(std::string path, const std::string& last, const std::string& name) {
  while (path.ends_with('/') || path.ends_with("/.")) path.pop_back();
  return path.substr(0, path.size() - last.size()) + name;
}

}  // namespace

Expected<std::string> restore_entry(const QuarantineStore& store, const std::string& id,
                                    const std::optional<std::string>& target) {
  if (!is_entry_id(id) || !store.has(id, EntryPart::Data)) {
    return Restored::failure("Entrée de quarantaine introuvable: " + id);
  }
  if (!store.owned(id)) return Restored::failure(foreign_entry_error(id));
  auto record = store.read_record(id);
  if (!record) return Restored::failure(record.error());
  const std::string path = target.value_or(record->original_path);
  std::string name;
  auto folder = platform::open_parent_folder(path, name);
  if (!folder) return Restored::failure(escape_path(path) + ": " + folder.error());
  if (same_folder(*folder, store.folder())) {
    return Restored::failure("Impossible de restaurer dans le dossier de quarantaine: " +
                             escape_path(path));
  }
  if (folder->entry_facts(name)) return Restored::failure(exists_error(path));
  auto data = store.folder().open_file(entry_file_name(id, EntryPart::Data));
  if (!data) return Restored::failure(data.error());
  const auto data_facts = data->facts();
  if (!data_facts || !data_facts->owned_by_user) {
    return Restored::failure(foreign_entry_error(id));
  }

  const std::string temporary = std::string(kRestorePrefix) + platform::random_uuid();
  const std::string temporary_path = sibling_path(path, name, temporary);
  if (auto noted = note_restoring(store, *record, temporary_path); !noted) {
    return Restored::failure(noted.error());
  }
  const auto undo = [&](const std::string& error) {
    folder->remove(temporary);
    folder->sync();
    note_restoring(store, *record, std::nullopt);
    return Restored::failure(error);
  };
  auto written = write_beside(*folder, temporary, *data, *record);
  if (!written) return undo(written.error());
  const auto moved = folder->move(temporary, *folder, name, false);
  if (moved.result != platform::MoveResult::Moved) {
    return undo(moved.result == platform::MoveResult::TargetExists ? exists_error(path)
                                                                   : moved.error);
  }
  folder->sync();
  store.remove_entry(id);
  return path;
}

}  // namespace brivantor

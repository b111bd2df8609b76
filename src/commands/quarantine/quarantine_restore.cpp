#include "commands/quarantine/quarantine_restore.h"

#include "commands/quarantine/inert_content.h"
#include "core/json.h"
#include "platform/file_handles.h"
#include "platform/uuid.h"

namespace brivantor {
namespace {

using platform::Done;
using Restored = Expected<std::string>;

std::string exists_error(const std::string& path) {
  return "Un fichier existe déjà: " + utf8_lossy(path);
}

// Writes the plain content beside its final name, complete with mode and times, so that the
// final name appears in one step or not at all.
Expected<Done> write_beside(const platform::OpenFolder& folder, const std::string& temporary,
                            platform::OpenFile& data, const QuarantineRecord& record) {
  auto plain = folder.create_file(temporary);
  if (!plain) return Expected<Done>::failure(plain.error());
  auto digest = read_inert(data, &*plain);
  if (!digest) return Expected<Done>::failure(digest.error());
  if (!record.sha256 || digest->sha256 != *record.sha256) {
    return Expected<Done>::failure("Le contenu en quarantaine ne correspond plus à son empreinte");
  }
  auto done = plain->set_mode(record.mode);
  if (done) done = plain->set_modified(record.modified_seconds, record.modified_nanoseconds);
  if (done) done = plain->sync();
  return done;
}

}  // namespace

Expected<std::string> restore_entry(const QuarantineStore& store, const std::string& id,
                                    const std::optional<std::string>& target) {
  if (!is_entry_id(id) || !store.has(id, EntryPart::Data)) {
    return Restored::failure("Entrée de quarantaine introuvable: " + id);
  }
  auto record = store.read_record(id);
  if (!record) return Restored::failure(record.error());
  const std::string path = target.value_or(record->original_path);
  std::string name;
  auto folder = platform::open_parent_folder(path, name);
  if (!folder) return Restored::failure(utf8_lossy(path) + ": " + folder.error());
  if (folder->entry_facts(name)) return Restored::failure(exists_error(path));
  auto data = store.folder().open_file(entry_file_name(id, EntryPart::Data));
  if (!data) return Restored::failure(data.error());

  const std::string temporary = ".brivantor-restore-" + platform::random_uuid();
  auto written = write_beside(*folder, temporary, *data, *record);
  if (!written) {
    folder->remove(temporary);
    return Restored::failure(written.error());
  }
  const auto moved = folder->move(temporary, *folder, name, false);
  if (moved.result != platform::MoveResult::Moved) {
    folder->remove(temporary);
    if (moved.result == platform::MoveResult::TargetExists) {
      return Restored::failure(exists_error(path));
    }
    return Restored::failure(moved.error);
  }
  folder->sync();
  store.remove_entry(id);
  return path;
}

}  // namespace brivantor

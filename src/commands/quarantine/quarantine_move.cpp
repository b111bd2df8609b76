#include "commands/quarantine/quarantine_move.h"

#include <chrono>

#include "commands/quarantine/inert_content.h"
#include "platform/file_handles.h"
#include "platform/uuid.h"

namespace brivantor {
namespace {

using platform::Done;
using platform::MoveResult;
using platform::OpenFile;
using platform::OpenFolder;

using Moved = Expected<QuarantineRecord>;

struct Source {
  OpenFolder parent;
  std::string name;
  OpenFile file;
  platform::FileFacts facts;
};

Expected<Source> open_source(const QuarantineStore& store, const std::string& path,
                             const platform::OpenFiles& in_use, const ScannedVersion& scanned) {
  std::string name;
  auto parent = platform::open_parent_folder(path, name);
  if (!parent) return Expected<Source>::failure(parent.error());
  auto file = parent->open_file(name);
  if (!file) {
    // Nothing (or a link, a folder) where the scanned file was: it went before it could be moved.
    if (scanned) {
      return Expected<Source>::failure(ErrorCode::NotFound, std::string(kMovedAwayError),
                                       {file.error()});
    }
    return Expected<Source>::failure(file.error());
  }
  auto facts = file->facts();
  if (!facts) return Expected<Source>::failure(facts.error());
  if (scanned && !is_scanned_file(*facts, *scanned)) {
    return Expected<Source>::failure(ErrorCode::NotFound, std::string(kMovedAwayError));
  }
  if (in_use.contains(facts->identity)) {
    return Expected<Source>::failure("the file is in use by another process");
  }
  const auto parent_facts = parent->facts();
  const auto store_facts = store.folder().facts();
  if (parent_facts && store_facts && parent_facts->identity == store_facts->identity) {
    return Expected<Source>::failure("Fichier déjà en quarantaine");
  }
  return Source{std::move(*parent), std::move(name), std::move(*file), *facts};
}

QuarantineRecord fresh_record(const std::string& path, const platform::FileFacts& facts,
                              const std::optional<std::string>& reason) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  QuarantineRecord record;
  record.id = platform::random_uuid();
  record.original_path = path;
  record.size = facts.size;
  record.mode = facts.mode;
  record.owner = facts.owner;
  record.group = facts.group;
  record.modified_seconds = facts.modified_seconds;
  record.modified_nanoseconds = facts.modified_nanoseconds;
  record.reason = reason;
  record.quarantined_seconds = nanoseconds / 1'000'000'000;
  record.quarantined_nanoseconds = static_cast<std::uint32_t>(nanoseconds % 1'000'000'000);
  return record;
}

// Writes the inert form under a temporary name and gives it its final name only once durable.
Expected<ContentDigest> store_inert(const QuarantineStore& store, const std::string& id,
                                    OpenFile& plain) {
  const OpenFolder& folder = store.folder();
  const std::string partial = entry_file_name(id, EntryPart::Partial);
  auto inert = folder.create_file(partial);
  if (!inert) return Expected<ContentDigest>::failure(inert.error());
  auto digest = write_inert(plain, *inert);
  Expected<Done> durable = digest ? inert->sync() : Expected<Done>::failure(digest.error());
  if (durable) {
    const auto moved = folder.move(partial, folder, entry_file_name(id, EntryPart::Data), true);
    durable =
        moved.result == MoveResult::Moved ? folder.sync() : Expected<Done>::failure(moved.error);
  }
  if (!durable) {
    folder.remove(partial);
    return Expected<ContentDigest>::failure(durable.error());
  }
  return digest;
}

// A writer that opens, appends and closes is never seen as using the file, yet it changes what
// was copied: the size or either time then differs from before the copy.
bool changed_during_copy(const platform::FileFacts& before, OpenFile& file) {
  const auto after = file.facts();
  return !after || after->size != before.size ||
         after->modified_seconds != before.modified_seconds ||
         after->modified_nanoseconds != before.modified_nanoseconds ||
         after->changed_seconds != before.changed_seconds ||
         after->changed_nanoseconds != before.changed_nanoseconds;
}

constexpr const char* kChangedWhileMoving = "the file changed while it was being moved";

// Undoes a move that failed before the content was safe, so the original is back at its place.
Moved give_back(const QuarantineStore& store, Source& source, const std::string& id,
                const std::string& error) {
  const auto back = store.folder().move(entry_file_name(id, EntryPart::Moving), source.parent,
                                        source.name, false);
  // Not put back: the store finishes the job when next opened; the file stays in quarantine.
  if (back.result == MoveResult::Moved) store.remove_entry(id);
  return Moved::failure(error);
}

Moved move_by_rename(const QuarantineStore& store, Source& source, QuarantineRecord& record,
                     const MoveInterruption& stop_after) {
  const std::string moving = entry_file_name(record.id, EntryPart::Moving);
  auto renamed = store.folder().open_file(moving);
  if (!renamed) return give_back(store, source, record.id, renamed.error());
  const auto facts = renamed->facts();
  if (!facts || facts->identity != source.facts.identity) {
    return give_back(store, source, record.id, kChangedWhileMoving);
  }
  if (stop_after && stop_after(MoveStep::RenamedIn)) return Moved::failure("interrupted");
  auto digest = store_inert(store, record.id, *renamed);
  if (!digest) return give_back(store, source, record.id, digest.error());
  if (stop_after && stop_after(MoveStep::InertWritten)) return Moved::failure("interrupted");
  if (digest->size != facts->size || changed_during_copy(*facts, *renamed)) {
    return give_back(store, source, record.id, kChangedWhileMoving);
  }
  record.sha256 = digest->sha256;
  record.size = digest->size;
  // Without the hash in the record the store still completes it from the inert content.
  store.write_record(record);
  if (stop_after && stop_after(MoveStep::RecordCompleted)) return Moved::failure("interrupted");
  store.folder().remove(moving);
  store.folder().sync();
  if (stop_after && stop_after(MoveStep::OriginalRemoved)) return Moved::failure("interrupted");
  return record;
}

Moved move_by_copy(const QuarantineStore& store, Source& source, QuarantineRecord& record,
                   const MoveInterruption& stop_after) {
  auto digest = store_inert(store, record.id, source.file);
  if (!digest) {
    store.remove_entry(record.id);
    return Moved::failure(digest.error());
  }
  if (stop_after && stop_after(MoveStep::InertWritten)) return Moved::failure("interrupted");
  if (digest->size != source.facts.size || changed_during_copy(source.facts, source.file)) {
    store.remove_entry(record.id);
    return Moved::failure(kChangedWhileMoving);
  }
  record.sha256 = digest->sha256;
  record.size = digest->size;
  store.write_record(record);
  if (stop_after && stop_after(MoveStep::RecordCompleted)) return Moved::failure("interrupted");
  // The name must still lead to the file that was copied; anything put there since stays.
  const auto now_there = source.parent.entry_facts(source.name);
  if (!now_there || now_there->identity != source.facts.identity) {
    return Moved::failure(
        "the file changed while it was being moved; its copy stays in quarantine");
  }
  auto removed = source.parent.remove(source.name);
  if (!removed) {
    store.remove_entry(record.id);
    return Moved::failure(removed.error());
  }
  source.parent.sync();
  if (stop_after && stop_after(MoveStep::OriginalRemoved)) return Moved::failure("interrupted");
  return record;
}

}  // namespace

bool is_scanned_file(const platform::FileFacts& now, const platform::FileVersion& scanned) {
  const std::int64_t modified_ns =
      now.modified_seconds * 1'000'000'000 + static_cast<std::int64_t>(now.modified_nanoseconds);
  return now.identity == scanned.identity && now.size == scanned.size &&
         modified_ns == scanned.modified_ns;
}

Expected<QuarantineRecord> quarantine_file(const QuarantineStore& store, const std::string& path,
                                           const std::optional<std::string>& reason,
                                           const platform::OpenFiles& in_use,
                                           const MoveInterruption& stop_after,
                                           const ScannedVersion& scanned) {
  auto source = open_source(store, path, in_use, scanned);
  if (!source) {
    return Moved::failure(source.error_code(), source.error(), source.error_details());
  }
  QuarantineRecord record = fresh_record(path, source->facts, reason);
  auto written = store.write_record(record);
  if (!written) return Moved::failure(written.error());
  if (stop_after && stop_after(MoveStep::RecordWritten)) return Moved::failure("interrupted");

  const auto renamed = source->parent.move(source->name, store.folder(),
                                           entry_file_name(record.id, EntryPart::Moving), false);
  if (renamed.result == MoveResult::Moved) {
    store.folder().sync();
    source->parent.sync();
    return move_by_rename(store, *source, record, stop_after);
  }
  if (renamed.result == MoveResult::CrossDevice) {
    return move_by_copy(store, *source, record, stop_after);
  }
  store.remove_entry(record.id);
  return Moved::failure(renamed.error);
}

}  // namespace brivantor

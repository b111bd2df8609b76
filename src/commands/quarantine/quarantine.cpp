#include "commands/quarantine/quarantine.h"

#include "commands/keep/keep_list.h"
#include "commands/quarantine/quarantine_move.h"
#include "commands/quarantine/quarantine_restore.h"
#include "commands/quarantine/quarantine_store.h"
#include "core/console.h"
#include "core/json.h"
#include "platform/files.h"

namespace brivantor {
namespace {

Json failure_row(const char* key, const std::string& text, const std::string& error,
                 ErrorCode code = ErrorCode::Failed) {
  return Json{{key, text}, {"error", error}, {"error_code", error_code_name(code)}};
}

}  // namespace

std::optional<platform::FileVersion> scanned_version_of(const Json& scanned) {
  if (!scanned.is_object()) return std::nullopt;
  const auto number = [&scanned](const char* key) -> const Json* {
    const auto found = scanned.find(key);
    return found != scanned.end() && found->is_number_integer() ? &*found : nullptr;
  };
  const Json* device = number("device");
  const Json* inode = number("inode");
  const Json* size = number("size");
  const Json* modified = number("modified_ns");
  if (!device || !inode || !size || !modified) return std::nullopt;
  platform::FileVersion version;
  version.identity = {device->get<std::uint64_t>(), inode->get<std::uint64_t>()};
  version.size = size->get<std::uint64_t>();
  version.modified_ns = modified->get<std::int64_t>();
  return version;
}

Answer quarantine_files(const std::vector<std::string>& paths,
                        const std::optional<std::vector<std::string>>& reasons,
                        const std::vector<std::optional<platform::FileVersion>>& scanned) {
  if (reasons && reasons->size() != paths.size()) {
    return Answer::fail(ErrorCode::InvalidArgument,
                        "reasons doit compter autant d'éléments que paths");
  }
  if (!scanned.empty() && scanned.size() != paths.size()) {
    return Answer::fail(ErrorCode::InvalidArgument,
                        "scanned doit compter autant d'éléments que paths");
  }
  auto store = QuarantineStore::open_default();
  if (!store) return Answer::fail(store);
  Json quarantined = Json::array();
  Json failed = Json::array();
  const auto in_use = paths.empty() ? platform::OpenFiles{} : platform::open_files();
  const auto keep = keep_rules();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto reason = reasons ? std::optional<std::string>((*reasons)[i]) : std::nullopt;
    if (keeps_named_path(*keep, paths[i])) {
      failed.push_back(
          failure_row("path", escape_path(paths[i]), std::string(kKeptPathError), ErrorCode::Kept));
      continue;
    }
    auto moved = quarantine_file(*store, paths[i], reason, in_use, {},
                                 scanned.empty() ? std::nullopt : scanned[i]);
    if (moved) {
      console::info("✓ Quarantined: " + escape_path(paths[i]));
      quarantined.push_back(listing_json(*moved));
    } else {
      console::error("✗ Erreur lors de la mise en quarantaine de " + escape_path(paths[i]) + ": " +
                     moved.error());
      Json row = failure_row("path", escape_path(paths[i]), moved.error(), moved.error_code());
      // With a scanned version, only the check that the file is still the one scanned answers
      // NotFound.
      const bool checked = !scanned.empty() && scanned[i].has_value();
      if (checked && moved.error_code() == ErrorCode::NotFound) row["moved_away"] = true;
      failed.push_back(std::move(row));
    }
  }
  return Answer::ok(Json{{"quarantined", std::move(quarantined)}, {"failed", std::move(failed)}});
}

Answer list_quarantine() {
  auto store = QuarantineStore::open_default();
  if (!store) return Answer::fail(store);
  return Answer::ok(store->listing());
}

Answer restore_quarantined(const std::string& id, const std::optional<std::string>& target_path) {
  auto store = QuarantineStore::open_default();
  if (!store) return Answer::fail(store);
  auto restored = restore_entry(*store, id, target_path);
  if (!restored) return Answer::fail(restored);
  console::info("✓ Restored: " + escape_path(*restored));
  return Answer::ok(Json{{"id", id}, {"path", escape_path(*restored)}});
}

Answer delete_quarantined(const std::vector<std::string>& ids) {
  auto store = QuarantineStore::open_default();
  if (!store) return Answer::fail(store);
  Json deleted = Json::array();
  Json failed = Json::array();
  for (const std::string& id : ids) {
    auto removed = is_entry_id(id) ? store->remove_entry(id)
                                   : Expected<platform::Done>::failure(
                                         "Entrée de quarantaine introuvable: " + utf8_lossy(id));
    if (removed) {
      deleted.push_back(id);
    } else {
      failed.push_back(failure_row("id", utf8_lossy(id), removed.error()));
    }
  }
  return Answer::ok(Json{{"deleted", std::move(deleted)}, {"failed", std::move(failed)}});
}

}  // namespace brivantor

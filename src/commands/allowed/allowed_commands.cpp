#include "commands/allowed/allowed_commands.h"

#include "commands/allowed/allowed_list.h"
#include "commands/quarantine/quarantine.h"
#include "core/json.h"

namespace brivantor {
namespace {

// The entry of the quarantine's listing with this id, when it is there and whole.
std::optional<Json> quarantine_entry(const std::string& id) {
  const Answer listing = list_quarantine();
  if (!listing.is_ok() || !listing.value().is_array()) return std::nullopt;
  for (const Json& entry : listing.value()) {
    if (entry.value("id", "") == id && entry["sha256"].is_string() &&
        entry["size"].is_number_unsigned())
      return entry;
  }
  return std::nullopt;
}

}  // namespace

Answer get_allowed() {
  const AllowedList list = read_allowed_list();
  Json files = Json::array();
  for (const AllowedFile& file : list.files) files.push_back(to_json(file));
  return Answer::ok(Json{{"allowed", std::move(files)},
                         {"warning", list.warning ? Json(*list.warning) : Json(nullptr)}});
}

Answer allow_detection(const std::string& path, const std::optional<std::string>& name) {
  const auto allowed = allow_file(path, name.value_or(""));
  if (!allowed) return Answer::fail(allowed);
  return Answer::ok(to_json(*allowed));
}

Answer remove_allowed(const std::string& sha256) {
  const Status removed = revoke_allowed(sha256);
  if (!removed) return Answer::fail(removed);
  return Answer::ok(true);
}

Answer restore_and_allow(const std::string& id, const std::optional<std::string>& target_path) {
  const auto entry = quarantine_entry(id);
  if (!entry)
    return Answer::fail(ErrorCode::NotFound,
                        "Entrée de quarantaine introuvable ou illisible: " + id, {id});
  AllowedFile file{
      (*entry)["sha256"].get<std::string>(), (*entry)["size"].get<std::uint64_t>(),
      (*entry)["reason"].is_string() ? (*entry)["reason"].get<std::string>() : "",
      (*entry)["original_path"].is_string() ? (*entry)["original_path"].get<std::string>() : "",
      ""};
  // Allowed before it comes back, so that nothing watching the folder takes it again.
  if (const Status added = allow_fingerprint(file); !added) return Answer::fail(added);
  Answer restored = restore_quarantined(id, target_path);
  if (!restored.is_ok()) revoke_allowed(file.sha256);
  return restored;
}

}  // namespace brivantor

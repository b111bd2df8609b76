#include "commands/guard/guard_status.h"

#include "core/console.h"
#include "platform/folders.h"
#include "platform/process_list.h"
#include "platform/session.h"
#include "platform/settings_file.h"

namespace brivantor {
namespace {

constexpr const char* kStatusName = "brivantor-guard.status";
constexpr std::size_t kLargestStatus = std::size_t{256} * 1024;

}  // namespace

Json watched_json(const std::vector<WatchedFolder>& folders) {
  Json rows = Json::array();
  for (const auto& folder : folders) {
    rows.push_back(
        Json{{"folder", escape_path(folder.chosen)},
             {"watching", folder.watching ? Json(escape_path(*folder.watching)) : Json(nullptr)}});
  }
  return rows;
}

std::string guard_status_text(long pid, const std::vector<WatchedFolder>& folders) {
  return Json{{"pid", pid}, {"folders", watched_json(folders)}}.dump() + "\n";
}

std::optional<std::vector<WatchedFolder>> parse_guard_status(std::string_view text, long pid) {
  const Json parsed = Json::parse(text, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  const auto written_by = parsed.find("pid");
  if (written_by == parsed.end() || !written_by->is_number_integer() ||
      written_by->get<long>() != pid) {
    return std::nullopt;
  }
  const auto rows = parsed.find("folders");
  if (rows == parsed.end() || !rows->is_array()) return std::nullopt;
  std::vector<WatchedFolder> folders;
  for (const Json& row : *rows) {
    if (!row.is_object()) return std::nullopt;
    const auto chosen = row.find("folder");
    const auto watching = row.find("watching");
    if (chosen == row.end() || !chosen->is_string() || watching == row.end() ||
        !(watching->is_string() || watching->is_null())) {
      return std::nullopt;
    }
    WatchedFolder folder{unescape_path(chosen->get<std::string>()), std::nullopt};
    if (watching->is_string()) folder.watching = unescape_path(watching->get<std::string>());
    folders.push_back(std::move(folder));
  }
  return folders;
}

void publish_guard_status(const std::vector<WatchedFolder>& folders) {
  const auto runtime = platform::user_runtime_folder();
  if (!runtime) return;
  const auto written = platform::write_user_file(
      *runtime, kStatusName,
      guard_status_text(static_cast<long>(platform::own_process_id()), folders), 0600);
  if (!written) console::error("⚠ " + std::string(kStatusName) + ": " + written.error());
}

std::optional<std::vector<WatchedFolder>> read_guard_status(long pid) {
  const auto runtime = platform::user_runtime_folder();
  if (!runtime) return std::nullopt;
  const auto file =
      platform::read_settings_file(*runtime + "/" + std::string(kStatusName), kLargestStatus);
  if (file.state != platform::SettingsFileState::Read) return std::nullopt;
  return parse_guard_status(file.content, pid);
}

}  // namespace brivantor

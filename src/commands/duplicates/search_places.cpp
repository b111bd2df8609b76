#include "commands/duplicates/search_places.h"

#include "core/json_reader.h"
#include "platform/path_separator.h"
#include "platform/settings_file.h"
#include "platform/user_records.h"

namespace brivantor {
namespace {

constexpr const char* kSettingsName = "duplicates.json";
constexpr std::size_t kLargestSettings = std::size_t{256} * 1024;
constexpr std::size_t kSettingsDepth = 4;

std::vector<std::string> defaults() {
  return {std::begin(kLeftOutDefaults), std::end(kLeftOutDefaults)};
}

bool is_absolute(const std::string& path) {
  if (!path.empty() && platform::is_path_separator(path.front())) return true;
  return path.size() >= 3 && path[1] == ':' && platform::is_path_separator(path[2]);
}

bool holds_separator(const std::string& text) {
  for (const char c : text)
    if (platform::is_path_separator(c)) return true;
  return false;
}

}  // namespace

std::string with_home_expanded(const std::string& path, const std::string& home) {
  if (path == "~") return home;
  if (path.size() >= 2 && path[0] == '~' && platform::is_path_separator(path[1]))
    return home + path.substr(1);
  return path;
}

LeftOutPlaces left_out_places(const std::vector<std::string>& entries, const std::string& home) {
  LeftOutPlaces places;
  for (const std::string& entry : entries) {
    if (entry.empty() || entry.find('\0') != std::string::npos) continue;
    const std::string expanded = with_home_expanded(entry, home);
    if (is_absolute(expanded)) {
      places.folders.push_back(expanded);
    } else if (!holds_separator(entry) && entry != "." && entry != ".." && entry != "~") {
      places.names.push_back(entry);
    }
  }
  return places;
}

std::vector<std::string> left_out_entries(std::string_view settings_text) {
  const JsonRead read = read_json(settings_text, {}, kSettingsDepth);
  if (!read.value || !read.value->is_object()) return defaults();
  const auto found = read.value->find("leave_out");
  if (found == read.value->end() || !found->is_array()) return defaults();
  std::vector<std::string> entries;
  for (const Json& entry : *found) {
    if (!entry.is_string()) return defaults();
    if (entries.size() < kMostLeftOut) entries.push_back(unescape_path(entry.get<std::string>()));
  }
  return entries;
}

std::vector<std::string> stored_left_out_entries() {
  const auto folder = platform::program_config_folder();
  if (!folder) return defaults();
  const auto file = platform::read_settings_file(*folder + platform::kPathSeparator + kSettingsName,
                                                 kLargestSettings);
  if (file.state != platform::SettingsFileState::Read) return defaults();
  return left_out_entries(file.content);
}

}  // namespace brivantor

#include "commands/cleaner/profile_files.h"

#include <algorithm>

#include "core/json.h"
#include "core/json_reader.h"
#include "core/text.h"
#include "platform/path_separator.h"

namespace brivantor::cleaning {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool is_plain_component(std::string_view name) {
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         std::none_of(name.begin(), name.end(), [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte < 0x20 || byte == 0x7f;
         });
}

bool is_absolute(std::string_view path) {
  if (!path.empty() && path.front() == '/') return true;
#ifdef _WIN32
  if (path.size() >= 3 && path[1] == ':' && platform::is_path_separator(path[2])) return true;
  if (path.size() >= 2 && platform::is_path_separator(path[0]) &&
      platform::is_path_separator(path[1])) {
    return true;
  }
#endif
  return false;
}

// `path` cut at its separators ("/", and "\" where the system takes it); nothing when a name is
// not plain.
std::optional<std::vector<std::string>> split_names(std::string_view path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= path.size(); ++at) {
    if (at < path.size() && !platform::is_path_separator(path[at])) continue;
    const std::string_view name = path.substr(start, at - start);
    if (!is_plain_component(name)) return std::nullopt;
    names.emplace_back(name);
    start = at + 1;
  }
  return names;
}

std::string_view without_end_separators(std::string_view path) {
  while (!path.empty() && platform::is_path_separator(path.front())) path.remove_prefix(1);
  while (!path.empty() && platform::is_path_separator(path.back())) path.remove_suffix(1);
  return path;
}

bool same_name(std::string_view a, std::string_view b) {
#ifdef _WIN32
  return text::equal_ignoring_ascii_case(a, b);
#else
  return a == b;
#endif
}

}  // namespace

std::vector<FirefoxProfileEntry> firefox_profile_entries(std::string_view ini_text) {
  std::vector<FirefoxProfileEntry> entries;
  bool in_profile = false;
  std::optional<std::string> path;
  std::optional<bool> relative;
  const auto finish = [&] {
    if (in_profile && path && !path->empty()) {
      entries.push_back({*path, relative.value_or(true) && !is_absolute(*path)});
    }
    path.reset();
    relative.reset();
  };
  std::size_t start = 0;
  while (start < ini_text.size()) {
    auto end = ini_text.find('\n', start);
    if (end == std::string_view::npos) end = ini_text.size();
    const std::string_view line = trimmed(ini_text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      finish();
      const auto close = line.find(']');
      const std::string_view section = line.substr(1, close == line.npos ? line.npos : close - 1);
      in_profile = close != line.npos && section.starts_with("Profile");
      continue;
    }
    if (!in_profile) continue;
    const auto equal = line.find('=');
    if (equal == std::string_view::npos) continue;
    const std::string_view key = trimmed(line.substr(0, equal));
    const std::string_view value = trimmed(line.substr(equal + 1));
    if (key == "Path") path = std::string(value);
    if (key == "IsRelative") relative = value == "1";
  }
  finish();
  return entries;
}

std::optional<std::vector<std::string>> profile_names_below(const std::string& root,
                                                            const FirefoxProfileEntry& entry) {
  if (entry.path.empty()) return std::nullopt;
  if (entry.relative) {
    if (is_absolute(entry.path)) return std::nullopt;
    return split_names(entry.path);
  }
  if (!is_absolute(entry.path)) return std::nullopt;
  // Both cut into names (separators at either end left out): the profile's first names must be
  // the root's, and more must follow.
  const auto root_names = split_names(without_end_separators(root));
  const auto path_names = split_names(without_end_separators(entry.path));
  if (!root_names || !path_names || path_names->size() <= root_names->size()) return std::nullopt;
  for (std::size_t i = 0; i < root_names->size(); ++i) {
    if (!same_name((*root_names)[i], (*path_names)[i])) return std::nullopt;
  }
  return std::vector<std::string>(
      path_names->begin() + static_cast<std::ptrdiff_t>(root_names->size()), path_names->end());
}

std::vector<std::string> chromium_profile_names(std::string_view local_state_text) {
  std::vector<std::string> names;
  JsonRead read = read_json(local_state_text);
  if (!read.value || !read.value->is_object()) return names;
  const auto profile = read.value->find("profile");
  if (profile == read.value->end() || !profile->is_object()) return names;
  const auto cache = profile->find("info_cache");
  if (cache == profile->end() || !cache->is_object()) return names;
  for (const auto& [key, value] : cache->items()) {
    if (is_plain_component(key)) names.push_back(key);
  }
  return names;
}

}  // namespace brivantor::cleaning

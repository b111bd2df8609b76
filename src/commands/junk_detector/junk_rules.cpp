#include "commands/junk_detector/junk_rules.h"

#include <algorithm>

#include "core/text.h"
#include "fs/folder_walk.h"

namespace brivantor::junk {
namespace {}  // namespace

std::optional<std::string_view> file_extension(std::string_view name) {
  return text::extension_of(name);
}

bool cache_selects(std::string_view path_text) {
  return path_text.find("Cache") != std::string_view::npos ||
         path_text.find("cache") != std::string_view::npos;
}

bool logs_selects(std::string_view path_text) {
  return path_text.ends_with(".log") || path_text.find("/Logs/") != std::string_view::npos;
}

bool has_junk_extension(std::string_view name) {
  const auto extension = file_extension(name);
  if (!extension) return false;
  return std::any_of(kJunkExtensions.begin(), kJunkExtensions.end(), [&](std::string_view junk) {
    return junk.size() == extension->size() + 1 &&
           text::equal_ignoring_ascii_case(junk.substr(1), *extension);
  });
}

bool is_thumbnail_name(std::string_view name) {
  return std::any_of(
      kThumbnailNames.begin(), kThumbnailNames.end(),
      [&](std::string_view thumbnail) { return text::equal_ignoring_ascii_case(thumbnail, name); });
}

Matches matching_rules(Pass pass, std::string_view path_text, std::string_view name) {
  Matches matches;
  const auto add = [&](const Rule& rule) { matches.rules[matches.count++] = &rule; };
  switch (pass) {
    case Pass::Cache:
      if (cache_selects(path_text)) add(kCacheRule);
      break;
    case Pass::Logs:
      if (logs_selects(path_text)) add(kLogRule);
      break;
    case Pass::Root:
      if (has_junk_extension(name)) add(kTempRule);
      if (is_thumbnail_name(name)) add(kThumbnailRule);
      break;
    case Pass::Trash:
      add(kTrashRule);
      break;
  }
  return matches;
}

std::optional<std::string> pass_folder(std::string_view root, std::string_view folder) {
  if (folder.starts_with('/')) return std::string(folder);
  if (root.empty()) return std::nullopt;
  return join_path(std::string(root), std::string(folder));
}

}  // namespace brivantor::junk

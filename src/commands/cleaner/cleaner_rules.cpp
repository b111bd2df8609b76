#include "commands/cleaner/cleaner_rules.h"

#include "core/json.h"
#include "core/text.h"
#include "platform/path_separator.h"

namespace brivantor::cleaning {
namespace {

bool is_letter(char byte) {
  const auto c = static_cast<unsigned char>(byte);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

// The lower-case path, in a buffer kept per thread: this runs once per file of every walk.
std::string_view lowered(std::string_view text) {
  thread_local std::string buffer;
  buffer.assign(text);
  text::lower_ascii(buffer);
  platform::to_rule_form(buffer);
  return buffer;
}

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

const Category* find_category(std::string_view key) {
  for (const Category& category : kCategories) {
    if (category.key == key) return &category;
  }
  return nullptr;
}

const Category& category_row(std::string_view key) {
  const Category* found = find_category(key);
  return found != nullptr ? *found : kCategories.front();
}

std::vector<std::string> category_keys() {
  std::vector<std::string> keys;
  for (const Category& category : kCategories) keys.emplace_back(category.key);
  return keys;
}

std::string category_keys_text() {
  std::string text;
  for (const Category& category : kCategories)
    text += (text.empty() ? "" : ", ") + std::string(category.key);
  return text;
}

bool contains_cleanable_word(std::string_view path) {
  const std::string_view lower_path = lowered(path);
  for (const std::string_view word : kCleanableWords) {
    for (auto at = lower_path.find(word); at != std::string_view::npos;
         at = lower_path.find(word, at + 1)) {
      const auto after = at + word.size();
      if (after == lower_path.size() || !is_letter(lower_path[after])) return true;
    }
  }
  return false;
}

std::string_view word_scope(std::string_view path_text, std::string_view home_text) {
  while (home_text.size() > 1 && platform::is_path_separator(home_text.back())) {
    home_text.remove_suffix(1);
  }
  if (home_text.empty() || !path_text.starts_with(home_text) ||
      path_text.size() <= home_text.size() ||
      !platform::is_path_separator(path_text[home_text.size()])) {
    return path_text;
  }
  return path_text.substr(home_text.size());
}

bool filtered_selection(std::string_view path_text, std::string_view name,
                        std::string_view home_text) {
  const std::string_view lower_path = lowered(path_text);
  for (const std::string_view fragment : kProtectedFragments) {
    if (lower_path.find(fragment) != std::string_view::npos) return false;
  }
  for (const std::string_view extension : kCleanableExtensions) {
    if (name.ends_with(extension)) return true;
  }
  return contains_cleanable_word(word_scope(path_text, home_text));
}

bool log_selection(std::string_view path_text, std::string_view name) {
  if (!path_text.ends_with(".log")) return false;
  return name.find("system") == std::string_view::npos &&
         name.find("kernel") == std::string_view::npos;
}

bool names_mark_database(const std::vector<std::string>& names) {
  bool current = false;
  bool manifest = false;
  for (const std::string& name : names) {
    current = current || name == kDatabaseCurrentName;
    manifest = manifest || name.starts_with(kDatabaseManifestPrefix);
  }
  return current && manifest;
}

bool selects(Selection selection, std::string_view path_text, std::string_view name,
             bool in_database_folder, std::string_view home_text) {
  if (in_database_folder) return false;
  switch (selection) {
    case Selection::EveryFile:
      return true;
    case Selection::Filtered:
      return filtered_selection(path_text, name, home_text);
    case Selection::Logs:
      return log_selection(path_text, name);
  }
  return false;
}

std::string_view name_text(std::string_view raw_name) {
  if (is_ascii(raw_name) || utf8_lossy(raw_name) == raw_name) return raw_name;
  return {};
}

std::string path_text(std::string_view raw_path) {
  if (is_ascii(raw_path)) return std::string(raw_path);
  return escape_path(raw_path);
}

}  // namespace brivantor::cleaning

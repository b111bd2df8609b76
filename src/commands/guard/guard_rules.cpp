#include <array>

#include "commands/guard/guard.h"
#include "core/text.h"

namespace brivantor {
namespace {

// Firefox, wget and Transmission (.part), Chromium browsers (.crdownload), Safari (.download),
// Opera (.opdownload), tools that write .partial, aria2's control file, KGet and µTorrent.
constexpr std::array<std::string_view, 8> kPartialExtensions = {
    "part", "crdownload", "download", "opdownload", "partial", "aria2", "kget", "!ut"};

constexpr std::size_t kMostFolders = 64;

struct ActionKey {
  GuardAction action;
  std::string_view key;
};
constexpr std::array<ActionKey, 2> kActionKeys = {
    {{GuardAction::QuarantineAndNotify, "quarantine"}, {GuardAction::NotifyOnly, "notify"}}};

}  // namespace

std::string_view guard_action_key(GuardAction action) {
  for (const auto& row : kActionKeys) {
    if (row.action == action) return row.key;
  }
  return kActionKeys.front().key;
}

std::optional<GuardAction> guard_action_from_key(std::string_view key) {
  for (const auto& row : kActionKeys) {
    if (row.key == key) return row.action;
  }
  return std::nullopt;
}

bool is_partial_download(std::string_view name) {
  // Firefox also holds a file's final name empty while its .part grows: that empty file is
  // closed before any byte arrives, and is scanned again when the .part replaces it.
  const auto extension = text::extension_of(name);
  if (!extension) return false;
  for (const auto partial : kPartialExtensions) {
    if (text::equal_ignoring_ascii_case(*extension, partial)) return true;
  }
  return false;
}

std::string guard_settings_text(const GuardSettings& settings) {
  Json folders = Json::array();
  for (const auto& folder : settings.folders) folders.push_back(escape_path(folder));
  return Json{{"enabled", settings.enabled},
              {"folders", folders},
              {"action", guard_action_key(settings.action)}}
             .dump(2) +
         "\n";
}

GuardSettings parse_guard_settings(std::string_view text) {
  GuardSettings settings;
  const Json parsed = Json::parse(text, nullptr, false);
  if (!parsed.is_object()) return settings;
  if (const auto it = parsed.find("enabled"); it != parsed.end() && it->is_boolean()) {
    settings.enabled = it->get<bool>();
  }
  if (const auto it = parsed.find("folders"); it != parsed.end() && it->is_array()) {
    for (const auto& folder : *it) {
      if (settings.folders.size() >= kMostFolders) break;
      if (!folder.is_string()) continue;
      const std::string path = unescape_path(folder.get<std::string>());
      if (!path.empty() && path.front() == '/' && path.find('\0') == std::string::npos) {
        settings.folders.push_back(path);
      }
    }
  }
  if (const auto it = parsed.find("action"); it != parsed.end() && it->is_string()) {
    if (auto action = guard_action_from_key(it->get<std::string>())) settings.action = *action;
  }
  return settings;
}

std::string download_folder_from_user_dirs(std::string_view user_dirs, const std::string& home) {
  std::string fallback = home + "/Downloads";
  std::optional<std::string> named;
  std::size_t start = 0;
  while (start <= user_dirs.size()) {
    auto end = user_dirs.find('\n', start);
    if (end == std::string_view::npos) end = user_dirs.size();
    std::string_view line = user_dirs.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=";
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    if (line.size() < 2 || line.front() != '"') continue;
    const auto close = line.find('"', 1);
    if (close == std::string_view::npos) continue;
    std::string_view value = line.substr(1, close - 1);
    // The format allows "$HOME/..." or an absolute path, nothing else.
    if (value.substr(0, 5) == "$HOME") {
      named = home + std::string(value.substr(5));
    } else if (!value.empty() && value.front() == '/') {
      named = std::string(value);
    }
  }
  if (!named) return fallback;
  while (named->size() > 1 && named->back() == '/') named->pop_back();
  std::string bare_home = home;
  while (bare_home.size() > 1 && bare_home.back() == '/') bare_home.pop_back();
  // xdg-user-dir answers the home for a folder set to it; watching the whole home is not asked.
  if (*named == bare_home || named->find("/../") != std::string::npos) return fallback;
  return *named;
}

std::string desktop_exec_word(const std::string& word) {
  // The Exec key: reserved characters need the word in double quotes, where ", `, $ and \ are
  // escaped by a backslash; % is doubled; then the whole value is escaped as a string value.
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string quoted;
  const bool needs_quotes = word.empty() || word.find_first_of(kReserved) != std::string::npos;
  for (const char c : word) {
    if (c == '%') {
      quoted += "%%";
      continue;
    }
    if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    quoted += c;
  }
  if (needs_quotes) quoted = "\"" + quoted + "\"";
  std::string value;
  for (const char c : quoted) {
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '\n') {
      value += "\\n";
    } else {
      value += c;
    }
  }
  return value;
}

std::string guard_autostart_entry(const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Brivantor guard\n"
         "Name[fr]=Protection Brivantor\n"
         "Comment=Scans new downloads for malware\n"
         "Comment[fr]=Analyse les nouveaux téléchargements\n"
         "Exec=" +
         desktop_exec_word(program) +
         " guard\n"
         "Icon=brivantor\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace brivantor

#include "platform/linux/desktop_entry.h"

#include <vector>

namespace brivantor::platform::linux_side {
namespace {

constexpr std::string_view kMainGroup = "[Desktop Entry]";
constexpr std::string_view kSuffix = ".desktop";

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool is_group_header(std::string_view line) {
  line = trim(line);
  return !line.empty() && line.front() == '[';
}

// The key of a "Key=Value" line (blanks around "=" allowed); nullopt for other lines.
std::optional<std::pair<std::string_view, std::string_view>> key_value(std::string_view line) {
  const std::string_view bare = trim(line);
  if (bare.empty() || bare.front() == '#') return std::nullopt;
  const auto equals = bare.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return std::pair{trim(bare.substr(0, equals)), trim(bare.substr(equals + 1))};
}

}  // namespace

DesktopEntry parse_desktop_entry(std::string_view text) {
  DesktopEntry entry;
  bool in_main_group = false;
  bool seen_hidden = false;
  bool seen_exec = false;
  bool seen_name = false;
  bool seen_phase = false;
  bool seen_restart = false;
  for (const std::string_view line : lines_of(text)) {
    if (is_group_header(line)) {
      in_main_group = trim(line) == kMainGroup;
      continue;
    }
    if (!in_main_group) continue;
    const auto pair = key_value(line);
    if (!pair) continue;
    // The first occurrence of a key counts, as for every other reader of these files.
    if (pair->first == "Hidden" && !seen_hidden) {
      seen_hidden = true;
      entry.hidden = pair->second == "true";
    } else if (pair->first == "Name" && !seen_name) {
      seen_name = true;
      entry.name = std::string(pair->second);
    } else if (pair->first == "Exec" && !seen_exec) {
      seen_exec = true;
      entry.exec = std::string(pair->second);
    } else if (pair->first == "X-GNOME-Autostart-Phase" && !seen_phase) {
      seen_phase = true;
      // Applications is the phase of everything else a person starts.
      if (!pair->second.empty() && pair->second != "Applications") entry.desktop_part = true;
    } else if (pair->first == "X-GNOME-AutoRestart" && !seen_restart) {
      seen_restart = true;
      if (pair->second == "true") entry.desktop_part = true;
    }
  }
  return entry;
}

std::string with_hidden_mark(std::string_view text) {
  std::string out;
  bool in_main_group = false;
  bool marked = false;
  bool found_group = false;
  for (const std::string_view line : lines_of(text)) {
    if (is_group_header(line)) {
      in_main_group = trim(line) == kMainGroup;
      out.append(line).push_back('\n');
      if (in_main_group && !found_group) {
        found_group = true;
        out.append("Hidden=true\n");
        marked = true;
      }
      continue;
    }
    // Earlier Hidden lines of the group would be read first, so they go.
    const auto pair = key_value(line);
    if (in_main_group && pair && pair->first == "Hidden") continue;
    out.append(line).push_back('\n');
  }
  if (!marked) {
    // No group to mark: the file is made a valid, switched-off entry that keeps the old lines.
    std::string entry = std::string(kMainGroup) + "\nHidden=true\n";
    return entry + out;
  }
  return out;
}

std::string without_hidden_mark(std::string_view text) {
  std::string out;
  bool in_main_group = false;
  for (const std::string_view line : lines_of(text)) {
    if (is_group_header(line)) in_main_group = trim(line) == kMainGroup;
    const auto pair = key_value(line);
    if (in_main_group && pair && pair->first == "Hidden") continue;
    out.append(line).push_back('\n');
  }
  return out;
}

std::optional<std::string> autostart_name(std::string_view file_name) {
  if (file_name.size() <= kSuffix.size() ||
      file_name.substr(file_name.size() - kSuffix.size()) != kSuffix) {
    return std::nullopt;
  }
  std::string name(file_name.substr(0, file_name.size() - kSuffix.size()));
  if (!is_plain_entry_name(name)) return std::nullopt;
  return name;
}

bool is_plain_entry_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace brivantor::platform::linux_side

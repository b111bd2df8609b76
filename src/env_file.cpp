#include "env_file.h"

#include <cctype>
#include <cstdlib>
#include <system_error>

#include "core/console.h"
#include "core/json.h"
#include "platform/processes.h"
#include "platform/settings_file.h"

namespace brivantor {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Setting a variable costs a search of the whole environment, so a file of many thousands of
// assignments would take quadratic time to apply; no real settings file comes near this.
constexpr std::size_t kMaxAssignments = 4096;
constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

std::optional<std::string> parse_double_quoted(std::string_view body) {
  std::string value;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '"') {
      if (!trim(body.substr(i + 1)).empty() && trim(body.substr(i + 1)).front() != '#') {
        return std::nullopt;
      }
      return value;
    }
    if (c == '\\' && i + 1 < body.size()) {
      const char next = body[++i];
      switch (next) {
        case 'n':
          value.push_back('\n');
          break;
        case 't':
          value.push_back('\t');
          break;
        case 'r':
          value.push_back('\r');
          break;
        default:
          value.push_back(next);
          break;
      }
      continue;
    }
    value.push_back(c);
  }
  return std::nullopt;  // no closing quote
}

std::optional<std::string> parse_value(std::string_view raw) {
  raw = trim(raw);
  if (raw.empty()) return std::string();
  if (raw.front() == '\'') {
    const auto close = raw.find('\'', 1);
    if (close == std::string_view::npos) return std::nullopt;
    const auto rest = trim(raw.substr(close + 1));
    if (!rest.empty() && rest.front() != '#') return std::nullopt;
    return std::string(raw.substr(1, close - 1));
  }
  if (raw.front() == '"') return parse_double_quoted(raw.substr(1));
  // Unquoted: a `#` after whitespace starts a comment.
  for (std::size_t i = 1; i < raw.size(); ++i) {
    if (raw[i] == '#' && std::isspace(static_cast<unsigned char>(raw[i - 1]))) {
      raw = trim(raw.substr(0, i));
      break;
    }
  }
  if (raw.find_first_of("'\"") != std::string_view::npos) return std::nullopt;
  return std::string(raw);
}

std::optional<Assignment> parse_line(std::string_view line) {
  line = trim(line);
  if (line.starts_with("export ") || line.starts_with("export\t")) line = trim(line.substr(7));
  std::size_t end = 0;
  if (line.empty() || !is_name_start(line.front())) return std::nullopt;
  while (end < line.size() && is_name_char(line[end])) ++end;
  const std::string name(line.substr(0, end));
  std::string_view rest = trim(line.substr(end));
  if (rest.empty() || rest.front() != '=') return std::nullopt;
  auto value = parse_value(rest.substr(1));
  if (!value) return std::nullopt;
  return Assignment{name, *value};
}

}  // namespace

EnvFileContent parse_env_text(std::string_view text) {
  EnvFileContent content;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::size_t start = 0;
  while (start <= text.size()) {
    // A lone carriage return ends a line too (old Mac files), so that it never hides the next
    // assignment inside a value.
    auto end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::string_view trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    // The system cuts a value at its first NUL, so the value set would not be the one written.
    auto assignment =
        trimmed.find('\0') == std::string_view::npos ? parse_line(trimmed) : std::nullopt;
    if (!assignment || content.assignments.size() == kMaxAssignments) {
      content.complete = false;
      break;
    }
    content.assignments.push_back(std::move(*assignment));
  }
  return content;
}

std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start) {
  std::filesystem::path folder = start;
  for (;;) {
    std::error_code ec;
    const auto candidate = folder / ".env";
    // Only a regular file counts: a link named .env is never followed.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(candidate, ec))) {
      return candidate;
    }
    if (!folder.has_parent_path() || folder.parent_path() == folder) return std::nullopt;
    folder = folder.parent_path();
  }
}

void load_env_file() {
  std::error_code ec;
  const auto here = std::filesystem::current_path(ec);
  if (ec) return;
  const auto file = find_env_file(here);
  if (!file) return;
  const auto read = platform::read_settings_file(file->string(), kMaxFileBytes);
  if (read.state == platform::SettingsFileState::NotOwned) {
    console::info("⚠ Ignoring " + utf8_lossy(file->string()) +
                  ": owned by another user or writable by others");
    return;
  }
  if (read.state != platform::SettingsFileState::Read) return;
  const EnvFileContent content = parse_env_text(read.content);
  for (const auto& [name, value] : content.assignments) {
    platform::set_environment_variable(name, value, /*replace=*/false);
  }
  if (content.complete) console::info("✓ Environment variables loaded from .env");
}

}  // namespace brivantor

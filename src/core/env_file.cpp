#include "core/env_file.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/console.h"
#include "platform/processes.h"

namespace brivantor {
namespace {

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
  std::size_t start = 0;
  while (start <= text.size()) {
    auto newline = text.find('\n', start);
    if (newline == std::string_view::npos) newline = text.size();
    std::string_view line = text.substr(start, newline - start);
    start = newline + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    auto assignment = parse_line(trimmed);
    if (!assignment) {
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
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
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
  std::ifstream in(*file, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return;
  const EnvFileContent content = parse_env_text(text.str());
  for (const auto& [name, value] : content.assignments) {
    platform::set_environment_variable(name, value, /*replace=*/false);
  }
  if (content.complete) console::info("✓ Environment variables loaded from .env");
}

}  // namespace brivantor

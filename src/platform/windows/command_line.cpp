#include "platform/windows/command_line.h"

#include <algorithm>
#include <cctype>

namespace brivantor::platform {

std::string quoted_argument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote: there each one is doubled and the quote
    // itself escaped; elsewhere they stand as written.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled too.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::optional<std::string> command_line(std::string_view program,
                                        const std::vector<std::string>& args) {
  if (program.find('"') != std::string_view::npos) return std::nullopt;
  // The program's own name is read up to the next quote, with no escapes.
  std::string line = "\"" + std::string(program) + "\"";
  for (const std::string& arg : args) line += " " + quoted_argument(arg);
  return line;
}

bool is_batch_file(std::string_view program) {
  // The system ignores trailing dots and spaces in a file name.
  while (!program.empty() && (program.back() == '.' || program.back() == ' ')) {
    program.remove_suffix(1);
  }
  if (program.size() < 4) return false;
  std::string extension(program.substr(program.size() - 4));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".bat" || extension == ".cmd";
}

}  // namespace brivantor::platform

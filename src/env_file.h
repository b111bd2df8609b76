#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brivantor {

using Assignment = std::pair<std::string, std::string>;

struct EnvFileContent {
  std::vector<Assignment> assignments;  // those before the first bad line
  bool complete = true;                 // false when a bad line ended the reading
};

// Reads name=value lines: blank lines and `#` comments are skipped, values may be single- or
// double-quoted, a line may start with `export`. A leading byte-order mark is skipped; lines end
// at a line feed or a carriage return; a NUL ends the reading like any bad line, and so does an
// assignment beyond the first 4,096.
EnvFileContent parse_env_text(std::string_view text);

// The first regular file named ".env" in `start` or one of its parents.
std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start);

// Applies the .env found from the working directory upwards without replacing variables that
// are already set. Problems are silent; a fully read file is announced on the console. A file
// that another user owns or may write is not read, with a console warning.
void load_env_file();

}  // namespace brivantor

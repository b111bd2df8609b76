#pragma once

// Unicode-aware text rules over UTF-8 strings: the rules compare names the way a user reads them,
// so "ÉXPLORER" and "explorer" are the same word.

#include <optional>
#include <string>
#include <string_view>

namespace brivantor {

// The text with every character lower-cased, or nothing when it is not valid UTF-8.
std::optional<std::string> lower_utf8(std::string_view text);

// Lower-cases text that may hold invalid UTF-8, each invalid sequence becoming U+FFFD first.
std::string lower_lossy(std::string_view text);

// True when `text` (valid UTF-8) holds a character that is neither a letter nor a digit.
bool has_non_alphanumeric(std::string_view text);

// The last `count` characters of valid UTF-8 text (all of it when it is shorter).
std::string_view last_characters(std::string_view text, std::size_t count);

// The number of characters of valid UTF-8 text.
std::size_t character_count(std::string_view text);

}  // namespace brivantor

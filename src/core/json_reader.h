#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace brivantor {

// Deeper input is refused: a parser that recurses, or a value that is copied or destroyed
// recursively, would otherwise run out of stack on a hostile line.
inline constexpr std::size_t kMaxJsonDepth = 512;

struct JsonRead {
  std::optional<Json> value;
  std::string error;      // why `value` is missing
  bool too_deep = false;  // the text nests deeper than allowed
  // Some object names a key twice (the value kept is the last): readers of files a person
  // writes refuse it, as the first value would silently not count.
  bool repeated_key = false;
  // The member `raw_member` of a top-level object as written, when it is a number: numbers
  // beyond 64-bit integers come back exactly rather than rounded to a double.
  std::optional<std::string> raw_member_text;
};

// Parses one JSON text in time linear in its size (an object with many keys does not cost a
// search per key; a repeated key keeps its last value) and at most `max_depth` levels deep.
JsonRead read_json(std::string_view text, std::string_view raw_member = {},
                   std::size_t max_depth = kMaxJsonDepth);

}  // namespace brivantor

#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace brivantor {

// Keys keep the order in which a result record lists its fields.
using Json = nlohmann::ordered_json;

// Compact JSON text; non-finite numbers come out as null and invalid UTF-8 is replaced.
std::string json_text(const Json& value);

// Bytes as UTF-8, each invalid sequence replaced by U+FFFD (paths are raw bytes on Linux).
std::string utf8_lossy(std::string_view bytes);

// A file's name as JSON text that leads back to the same file. Valid UTF-8 stays as it is; each
// byte that is not part of valid UTF-8 becomes U+FFFD followed by the byte's two lower-case hex
// digits ("a\xff" gives "a\uFFFDff"). A U+FFFD in the name itself is escaped the same way, byte
// by byte, so no real name can pass for the escape of another. Readers see the replacement mark
// where the bad byte was.
std::string escape_path(std::string_view bytes);

// The bytes `escape_path` was given: each U+FFFD followed by two hex digits becomes that byte; a
// U+FFFD without them (typed by hand) stays as it is.
std::string unescape_path(std::string_view text);

// UTC date-time such as 2025-01-31T09:15:00Z, with 3, 6 or 9 fraction digits only when the
// nanoseconds need them.
std::string rfc3339_utc(std::int64_t seconds_since_epoch, std::uint32_t nanoseconds);

}  // namespace brivantor

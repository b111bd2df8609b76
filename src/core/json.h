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

// UTC date-time such as 2025-01-31T09:15:00Z, with 3, 6 or 9 fraction digits only when the
// nanoseconds need them.
std::string rfc3339_utc(std::int64_t seconds_since_epoch, std::uint32_t nanoseconds);

}  // namespace brivantor

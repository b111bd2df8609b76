#pragma once

// Text crosses into Windows as UTF-16 and comes back as UTF-8, the program's own encoding.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivantor::platform {

// The UTF-16 form of UTF-8 `text`; nullopt when it is not valid UTF-8 or holds a NUL character,
// which no Windows name may contain.
std::optional<std::wstring> wide_of(std::string_view text);

// The UTF-8 form of `text`; unpaired surrogates become U+FFFD.
std::string utf8_of(std::wstring_view text);

// The system's words for an error code, in UTF-8 and without the trailing line break.
std::string system_message(DWORD code);

// Seconds and nanoseconds since the Unix epoch of a FILETIME (100 ns steps since 1601).
struct UnixTime {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
};
UnixTime unix_time_of(const FILETIME& time);
FILETIME file_time_of(std::int64_t seconds, std::uint32_t nanoseconds);

}  // namespace brivantor::platform

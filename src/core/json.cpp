#include "core/json.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace brivantor {

std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence starting at `at`, or 0 when it is not valid there. Also
// reports how many bytes form the maximal invalid prefix, so each such prefix becomes one U+FFFD.
struct SequenceCheck {
  std::size_t valid_length = 0;
  std::size_t invalid_length = 1;
};

SequenceCheck check_sequence(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {1, 0};
  std::size_t need = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1};
  }
  std::size_t i = 1;
  for (; i <= need; ++i) {
    if (at + i >= s.size()) return {0, i};
    const unsigned char b = byte(at + i);
    const unsigned char lo = i == 1 ? low : 0x80;
    const unsigned char hi = i == 1 ? high : 0xBF;
    if (b < lo || b > hi) return {0, i};
  }
  return {need + 1, 0};
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const SequenceCheck check = check_sequence(bytes, at);
    if (check.valid_length > 0) {
      out.append(bytes.substr(at, check.valid_length));
      at += check.valid_length;
    } else {
      out.append(kReplacement);
      at += check.invalid_length;
    }
  }
  return out;
}

std::string rfc3339_utc(std::int64_t seconds_since_epoch, std::uint32_t nanoseconds) {
  using namespace std::chrono;
  const sys_seconds instant{seconds{seconds_since_epoch}};
  const sys_days day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss time{instant - day};
  std::array<char, 64> text{};
  int length = std::snprintf(
      text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
      static_cast<int>(time.seconds().count()));
  std::string out(text.data(), static_cast<std::size_t>(length));
  if (nanoseconds != 0) {
    int digits = 9;
    std::uint32_t fraction = nanoseconds;
    if (nanoseconds % 1000000 == 0) {
      digits = 3;
      fraction = nanoseconds / 1000000;
    } else if (nanoseconds % 1000 == 0) {
      digits = 6;
      fraction = nanoseconds / 1000;
    }
    length = std::snprintf(text.data(), text.size(), ".%0*u", digits, fraction);
    out.append(text.data(), static_cast<std::size_t>(length));
  }
  out.push_back('Z');
  return out;
}

}  // namespace brivantor

#include "core/json.h"

#include <algorithm>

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

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void append_escaped(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out.append(kReplacement);
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0xF]);
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string escape_path(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const SequenceCheck check = check_sequence(bytes, at);
    if (check.valid_length == 0) {
      append_escaped(out, bytes.substr(at, 1));
      ++at;
      continue;
    }
    const std::string_view sequence = bytes.substr(at, check.valid_length);
    if (sequence == kReplacement) {
      append_escaped(out, sequence);
    } else {
      out.append(sequence);
    }
    at += check.valid_length;
  }
  return out;
}

std::string unescape_path(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.substr(at, kReplacement.size()) == kReplacement &&
        at + kReplacement.size() + 2 <= text.size()) {
      const int high = hex_value(text[at + kReplacement.size()]);
      const int low = hex_value(text[at + kReplacement.size() + 1]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        at += kReplacement.size() + 2;
        continue;
      }
    }
    out.push_back(text[at]);
    ++at;
  }
  return out;
}

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian), after Howard Hinnant's algorithm.
void civil_from_days(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned shifted_month = (5 * day_of_year + 2) / 153;
  day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
}

char* put_digits(char* out, std::uint64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + width;
}

}  // namespace

// Written by hand rather than through a formatting library: scans call this once per file.
std::string rfc3339_utc(std::int64_t seconds_since_epoch, std::uint32_t nanoseconds) {
  std::int64_t days = seconds_since_epoch / 86400;
  std::int64_t second_of_day = seconds_since_epoch % 86400;
  if (second_of_day < 0) {
    second_of_day += 86400;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  civil_from_days(days, year, month, day);

  char text[40];
  char* out = text;
  if (year < 0 || year > 9999) {
    const std::string year_text = std::to_string(year);
    out = std::copy(year_text.begin(), year_text.end(), out);
  } else {
    out = put_digits(out, static_cast<std::uint64_t>(year), 4);
  }
  *out++ = '-';
  out = put_digits(out, month, 2);
  *out++ = '-';
  out = put_digits(out, day, 2);
  *out++ = 'T';
  out = put_digits(out, static_cast<std::uint64_t>(second_of_day / 3600), 2);
  *out++ = ':';
  out = put_digits(out, static_cast<std::uint64_t>(second_of_day / 60 % 60), 2);
  *out++ = ':';
  out = put_digits(out, static_cast<std::uint64_t>(second_of_day % 60), 2);
  if (nanoseconds != 0) {
    *out++ = '.';
    if (nanoseconds % 1000000 == 0) {
      out = put_digits(out, nanoseconds / 1000000, 3);
    } else if (nanoseconds % 1000 == 0) {
      out = put_digits(out, nanoseconds / 1000, 6);
    } else {
      out = put_digits(out, nanoseconds, 9);
    }
  }
  *out++ = 'Z';
  return std::string(text, out);
}

}  // namespace brivantor

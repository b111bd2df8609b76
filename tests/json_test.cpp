#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

namespace brivantor {
namespace {

TEST(JsonText, KeepsRecordOrderAndWritesNonFiniteAsNull) {
  Json record{{"total_size", 18446744073709551615ULL},
              {"used_size", 1},
              {"percentage_used", std::nan("")},
              {"free", std::numeric_limits<double>::infinity()}};
  EXPECT_EQ(
      json_text(record),
      R"({"total_size":18446744073709551615,"used_size":1,"percentage_used":null,"free":null})");
}

TEST(Utf8Lossy, ReplacesEachInvalidSequence) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"plain/ascii", "plain/ascii"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"bad\xFFname", "bad\xEF\xBF\xBDname"},
      {"cut\xE2\x82", "cut\xEF\xBF\xBD"},                        // truncated 3-byte sequence
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong lead and stray byte
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate half
      {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},                // 4-byte emoji
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.input), c.expected) << c.input;
  EXPECT_EQ(json_text(Json(utf8_lossy("a\xFF"))), "\"a\xEF\xBF\xBD\"");
}

TEST(Rfc3339Utc, UsesTheFewestFractionDigitsThatAreExact) {
  struct Case {
    std::int64_t seconds;
    std::uint32_t nanos;
    const char* expected;
  };
  const Case cases[] = {
      {1738314900, 0, "2025-01-31T09:15:00Z"},
      {1738314900, 500000000, "2025-01-31T09:15:00.500Z"},
      {1738314900, 120000, "2025-01-31T09:15:00.000120Z"},
      {1738314900, 7, "2025-01-31T09:15:00.000000007Z"},
      {0, 0, "1970-01-01T00:00:00Z"},
      {951782400, 0, "2000-02-29T00:00:00Z"},
      {-1, 0, "1969-12-31T23:59:59Z"},
      {253402300799, 999999999, "9999-12-31T23:59:59.999999999Z"},
      {4102444800, 0, "2100-01-01T00:00:00Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(rfc3339_utc(c.seconds, c.nanos), c.expected);
}

TEST(Rfc3339Utc, AgreesWithTheCLibraryAcrossCenturies) {
  for (std::int64_t seconds = -2208988800; seconds < 7258118400; seconds += 86399 * 37 + 11) {
    const std::time_t t = seconds;
    std::tm parts{};
    ASSERT_NE(gmtime_r(&t, &parts), nullptr);
    char expected[40];
    std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%SZ", &parts);
    ASSERT_EQ(rfc3339_utc(seconds, 0), expected) << seconds;
  }
}

}  // namespace
}  // namespace brivantor

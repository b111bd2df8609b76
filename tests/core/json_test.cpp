/*
 * Checks the JSON helpers against the tree type Json and its json_text. Records keep insertion
 * order and non-finite numbers become null, utf8_lossy replaces invalid bytes, and
 * escape_path/unescape_path turn any byte string into valid text and back. rfc3339_utc is checked
 * against hand cases and the C library. The streamed writer JsonOut must produce, through a
 * TextSink, byte for byte the text json_text gives for the same values. Answer keeps a success's
 * text and a failure's code and details apart.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/answer.h"
#include "core/json_out.h"

namespace brivantor {
namespace {

// Keys come out in the order they were given, not sorted; the largest uint64 is written in full
// and NaN and infinity both become null.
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
  // Each invalid unit becomes one replacement character: the overlong lead and its stray byte give
  // two, the three surrogate bytes give three, while a lead with its one continuation cut off at
  // the end gives just one. Valid two- and four-byte sequences pass unchanged.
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
  // Text already made lossy is valid UTF-8, so json_text writes it without further change.
  EXPECT_EQ(json_text(Json(utf8_lossy("a\xFF"))), "\"a\xEF\xBF\xBD\"");
}

// Each name with its text: valid UTF-8 unchanged, stray bytes and U+FFFD itself escaped byte by
// byte, so two names never share a text (the two invoices) and every text reads back.
TEST(PathText, EscapesWhatIsNotUtf8SoThatEveryNameReadsBack) {
  // Each byte outside valid UTF-8, and each byte of a U+FFFD already in the name, becomes U+FFFD
  // followed by two lowercase hex digits. So "invoice\xff.com" and a name that really holds U+FFFD
  // then "ff" get different texts, and every text maps back to one name.
  const std::pair<std::string, std::string> cases[] = {
      {"/home/u/été.txt", "/home/u/été.txt"},
      {"invoice\xff.com", "invoice\uFFFDff.com"},
      {"invoice\uFFFD.com", "invoice\uFFFDef\uFFFDbf\uFFFDbd.com"},
      {"invoice\uFFFDff.com", "invoice\uFFFDef\uFFFDbf\uFFFDbdff.com"},
      {"a\xe2\x82/b", "a\uFFFDe2\uFFFD82/b"},        // a sequence cut short
      {"\xed\xa0\x80", "\uFFFDed\uFFFDa0\uFFFD80"},  // a lone surrogate
      {"\xc0\xaf", "\uFFFDc0\uFFFDaf"},              // an overlong slash
      {"", ""},
  };
  // Collecting the texts proves the cases map one-to-one: a repeat would fail the insert.
  std::set<std::string> texts;
  for (const auto& [name, text] : cases) {
    EXPECT_EQ(escape_path(name), text) << name;
    EXPECT_EQ(unescape_path(text), name) << text;
    EXPECT_TRUE(texts.insert(text).second) << text;
    // The escaped text is always valid UTF-8, so json_text's lossy pass changes nothing and it
    // matches the library's own dump.
    EXPECT_EQ(json_text(Json(text)), Json(text).dump());  // valid UTF-8, nothing replaced
  }
  // Text typed by hand: a U+FFFD without two hex digits after it is just itself.
  EXPECT_EQ(unescape_path("a\uFFFD.txt"), "a\uFFFD.txt");
  // With only one hex digit after it, U+FFFD stays literal.
  EXPECT_EQ(unescape_path("a\uFFFDF"), "a\uFFFDF");
  // Upper-case hex is also read back, so "FF" gives the byte 0xFF even though escape_path writes
  // lower case.
  EXPECT_EQ(unescape_path("a\uFFFDFFb"),
            "a\xff"
            "b");
}

TEST(Rfc3339Utc, UsesTheFewestFractionDigitsThatAreExact) {
  struct Case {
    std::int64_t seconds;
    std::uint32_t nanos;
    const char* expected;
  };
  // Fraction digits come in groups of three, using the fewest groups that are exact: 500000000 ns
  // gives ".500", 120000 ns ".000120", 7 ns all nine digits, and zero drops the fraction. Negative
  // seconds count back before the epoch.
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
  // The step of 86399 * 37 + 11 = 3196774 seconds is not a whole number of days, so both the date
  // and the time of day vary over the roughly three thousand samples.
  for (std::int64_t seconds = -2208988800; seconds < 7258118400; seconds += 86399 * 37 + 11) {
    const std::time_t t = seconds;
    std::tm parts{};
    // gmtime_r returns null when it cannot convert; the assert stops the loop rather than
    // comparing an unset buffer.
    ASSERT_NE(gmtime_r(&t, &parts), nullptr);
    char expected[40];
    std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%SZ", &parts);
    // Only whole seconds are passed, so strftime's format without a fraction is the expected text.
    ASSERT_EQ(rfc3339_utc(seconds, 0), expected) << seconds;
  }
}

}  // namespace
}  // namespace brivantor

namespace brivantor {
namespace {

// Runs a writer against a sink that appends every piece and counts the calls. The inner scope ends
// the JsonOut before whole and count are read, so anything it writes on destruction is included;
// pieces, when given, receives the call count.
std::string written(const std::function<void(JsonOut&)>& write, std::size_t* pieces = nullptr) {
  std::string whole;
  std::size_t count = 0;
  {
    const TextSink sink = [&](std::string_view piece) {
      whole.append(piece);
      ++count;
    };
    JsonOut out(sink);
    write(out);
  }
  if (pieces != nullptr) *pieces = count;
  return whole;
}

TEST(JsonOut, StringsMatchTheTreeTextByteForByte) {
  std::vector<std::string> cases = {
      "",
      "plain/path.tmp",
      "q\"uote\\back/slash",
      std::string("nul\0inside", 10),
      "\b\f\n\r\t\x01\x1f\x7f",
      "caf\xC3\xA9 \xF0\x9F\x97\x91",            // valid UTF-8
      "bad\xFF\xFE lone\xC3 end",                // invalid bytes
      "over\xC0\xAF long\xED\xA0\x80 \xF4\x90",  // overlong, surrogate, past U+10FFFF
      "\"\xFF\n",
  };
  // Adds every single byte value, covering each control character and each lone high byte.
  for (int byte = 0; byte < 256; ++byte) cases.emplace_back(1, static_cast<char>(byte));
  for (const std::string& text : cases) {
    EXPECT_EQ(written([&](JsonOut& out) { out.string(text); }), json_text(Json(text)))
        << testing::PrintToString(text);
  }
}

TEST(JsonOut, NumbersAndLongTextComeOutWholeAcrossPieces) {
  EXPECT_EQ(
      written([](JsonOut& out) {
        // The int64 minimum is written as -9223372036854775807 - 1 because the positive literal
        // 9223372036854775808 does not fit in int64.
        out.raw("[").number(std::uint64_t{18446744073709551615u}).raw(",");
        out.number(std::int64_t{-9223372036854775807 - 1}).raw(",").number(std::uint64_t{0});
        out.raw("]");
      }),
      json_text(Json::array({18446744073709551615u, std::numeric_limits<std::int64_t>::min(), 0})));
  // A 200 KiB string; pieces above one shows the writer hands output over in more than one call,
  // while the joined text still matches.
  const std::string long_text(200 * 1024, 'a');
  std::size_t pieces = 0;
  EXPECT_EQ(
      written([&](JsonOut& out) { out.string(long_text).raw(",").string(long_text); }, &pieces),
      json_text(Json(long_text)) + "," + json_text(Json(long_text)));
  EXPECT_GT(pieces, 1u);
}

TEST(JsonOut, FractionsMatchTheTreeTextAndAreNullWhenNotFinite) {
  // Includes negative zero, values whose shortest exact form has many digits, the largest and
  // smallest doubles, and NaN and both infinities, which must come out as null as in the tree.
  const double cases[] = {0.0,
                          -0.0,
                          150.0,
                          95.36743354797363,
                          100.0 / 3.0,
                          1e21,
                          1e-7,
                          -2.5e-300,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
  for (const double value : cases) {
    EXPECT_EQ(written([&](JsonOut& out) { out.number(value); }), json_text(Json(value))) << value;
  }
  // Sizes in megabytes as the large-file list shows them, across a wide span.
  for (std::uint64_t size = 1; size < (1ULL << 50); size = size * 3 + 7) {
    const double megabytes = static_cast<double>(size) / 1'048'576.0;
    EXPECT_EQ(written([&](JsonOut& out) { out.number(megabytes); }), json_text(Json(megabytes)));
  }
}

TEST(Answer, WrittenResultReadsBackAsValuesAndErrorsStayStrings) {
  // ok_text gathers the sink pieces into the answer's text; value() reads that text back as a
  // tree. Calling text() again after value() checks that reading it leaves the text unchanged.
  const Answer written_answer = Answer::ok_text([](const TextSink& out) {
    out(R"({"a":[1,)");
    out(R"("\u0001"]})");
  });
  EXPECT_EQ(written_answer.text(), R"({"a":[1,"\u0001"]})");
  EXPECT_EQ(written_answer.value()["a"][1], "\x01");
  EXPECT_EQ(written_answer.text(), R"({"a":[1,"\u0001"]})");
  // A failure's code and details stay in this process: the page sees the text alone.
  const Answer failed = Answer::fail(ErrorCode::NotFound, "no \"such\" thing", {"such"});
  // A failure's text is only its message written as a JSON string; the code and details come back
  // through their own accessors.
  EXPECT_EQ(failed.text(), R"("no \"such\" thing")");
  EXPECT_EQ(failed.error_code(), ErrorCode::NotFound);
  EXPECT_EQ(failed.error_details(), std::vector<std::string>{"such"});
  // ok with a tree holding an invalid byte gives a text with the replacement character in its
  // place.
  EXPECT_EQ(Answer::ok(Json{{"k", "\xFF"}}).text(), "{\"k\":\"\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace brivantor

/*
 * Checks read_json in three ways. The value it builds writes back with keys in the order first
 * seen and the last of repeated keys. Malformed or too deeply nested text gives no value, a
 * non-empty error and, for depth alone, the too_deep flag. Given a member name, it also keeps that
 * top-level member's number text exactly as written.
 */
#include "core/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace brivantor {
namespace {

// The second "b" replaces the first one's value but keeps the first one's place, so "b" still
// comes before "a" in the written text.
TEST(ReadJson, BuildsTheValueKeepingKeyOrderAndTheLastOfRepeatedKeys) {
  const JsonRead read = read_json(R"({"b":1,"a":[true,null,"x",{"c":2.5}],"b":{"d":-3}})");
  ASSERT_TRUE(read.value) << read.error;
  EXPECT_EQ(json_text(*read.value), R"({"b":{"d":-3},"a":[true,null,"x",{"c":2.5}]})");
}

TEST(ReadJson, RefusesMalformedTextAndNestingBeyondTheLimit) {
  struct Case {
    std::string text;
    bool ok;
    bool too_deep;
  };
  // 512 nested arrays read, 513 set too_deep, so the depth limit sits between them. Even unclosed
  // or object-wrapped nesting far past the limit must be reported as too deep, not as a plain
  // syntax error.
  const Case cases[] = {
      {"{\"a\":", false, false},
      {"[1,]", false, false},
      {"", false, false},
      {std::string(512, '[') + std::string(512, ']'), true, false},
      {std::string(513, '[') + std::string(513, ']'), false, true},
      // A parser that recursed, or a tree destroyed recursively, would overflow the stack here.
      {std::string(100000, '['), false, true},
      {"{\"rootPath\":" + std::string(60000, '[') + std::string(60000, ']') + "}", false, true},
  };
  for (const Case& c : cases) {
    const JsonRead read = read_json(c.text);
    EXPECT_EQ(read.value.has_value(), c.ok) << c.text.substr(0, 20);
    EXPECT_EQ(read.too_deep, c.too_deep) << c.text.substr(0, 20);
    if (!c.ok) {
      EXPECT_FALSE(read.error.empty());
    }
  }
}

TEST(ReadJson, KeepsTheNamedTopLevelNumberAsWritten) {
  struct Case {
    std::string text;
    std::optional<std::string> raw;
  };
  // raw_member_text is set only when the named member is a number at the top level of an object.
  // It keeps digits past 64 bits and exponent forms such as 1.50e3 unnormalised; a string, a
  // nested member, an array root or a last duplicate that is not a number leaves it empty.
  const Case cases[] = {
      {R"({"id":123456789012345678901234567890,"cmd":"x"})", "123456789012345678901234567890"},
      {R"({"id":-7})", "-7"},
      {R"({"id":18446744073709551615})", "18446744073709551615"},
      {R"({"id":1.50e3})", "1.50e3"},
      {R"({"id":"7"})", std::nullopt},
      {R"({"args":{"id":5}})", std::nullopt},  // only the top level counts
      {R"({"id":5,"id":"s"})", std::nullopt},  // the last one wins, as for the value
      {R"([5])", std::nullopt},
  };
  for (const Case& c : cases) {
    const JsonRead read = read_json(c.text, "id");
    ASSERT_TRUE(read.value) << c.text;
    EXPECT_EQ(read.raw_member_text, c.raw) << c.text;
  }
}

}  // namespace
}  // namespace brivantor

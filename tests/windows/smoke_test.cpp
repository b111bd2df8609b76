#include <gtest/gtest.h>

#include "platform/windows/wide_text.h"

namespace brivantor::platform {
namespace {

TEST(WideText, RoundTripsUtf8Names) {
  for (const std::string name : {"café", "日本", "plain", ""}) {
    const auto wide = wide_of(name);
    ASSERT_TRUE(wide.has_value()) << name;
    EXPECT_EQ(utf8_of(*wide), name);
  }
}

TEST(WideText, RefusesInvalidUtf8AndNul) {
  EXPECT_FALSE(wide_of("\xff\xfe").has_value());
  EXPECT_FALSE(wide_of(std::string("a\0b", 3)).has_value());
}

}  // namespace
}  // namespace brivantor::platform

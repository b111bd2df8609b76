#include "core/error_code.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/cancel.h"

namespace brivantor {
namespace {

// Other programs and the page read the names: each code has its own, and reads back to itself.
TEST(ErrorCodes, EachNameIsItsOwnAndReadsBack) {
  std::set<std::string_view> names;
  for (const auto& [code, name] : error_code_detail::kNames) {
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(error_code_name(code), name);
    EXPECT_EQ(error_code_named(name), code) << name;
  }
  EXPECT_EQ(error_code_named("Cancelled"), std::nullopt);
  EXPECT_EQ(error_code_named(""), std::nullopt);
  EXPECT_EQ(kCancelledCode, "cancelled");
}

}  // namespace
}  // namespace brivantor

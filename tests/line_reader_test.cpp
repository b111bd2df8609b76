#include "cli/line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace brivantor::cli {
namespace {

struct Got {
  LineReader::Result result;
  std::string line;
  bool operator==(const Got&) const = default;
};

std::vector<Got> read_all(const std::string& input, std::size_t max_line) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(
      fmemopen(const_cast<char*>(input.data()), input.size(), "r"), &std::fclose);
  LineReader reader(stream.get(), max_line);
  std::vector<Got> got;
  std::string line;
  for (;;) {
    const auto result = reader.next(line);
    if (result == LineReader::Result::End) return got;
    got.push_back({result, line});
  }
}

TEST(LineReader, SplitsLinesAndDropsThoseOverTheLimit) {
  using R = LineReader::Result;
  const std::string huge(200000, 'x');  // spans several reads of the buffer
  struct Case {
    std::string input;
    std::size_t max_line;
    std::vector<Got> expected;
  };
  const Case cases[] = {
      {"", 10, {}},
      {"a\nbb\n", 10, {{R::Line, "a"}, {R::Line, "bb"}}},
      {"a\n\nlast", 10, {{R::Line, "a"}, {R::Line, ""}, {R::Line, "last"}}},
      {"0123456789\n01234567890\nok\n",
       10,
       {{R::Line, "0123456789"}, {R::TooLong, ""}, {R::Line, "ok"}}},
      {huge + "\n" + huge + "\nafter",
       1000,
       {{R::TooLong, ""}, {R::TooLong, ""}, {R::Line, "after"}}},
      {huge, 1000, {{R::TooLong, ""}}},
      {std::string("a\0b\n", 4), 10, {{R::Line, std::string("a\0b", 3)}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_all(c.input, c.max_line), c.expected) << c.input.substr(0, 30);
  }
}

}  // namespace
}  // namespace brivantor::cli

#include "cli/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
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

TEST(LineReader, AnswersALineWithoutWaitingForMoreInput) {
  // An interactive caller writes one call and waits for its answer before writing the next.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(fdopen(ends[0], "r"), &std::fclose);
  ASSERT_EQ(write(ends[1], "{\"id\":1}\n", 9), 9);
  auto got = std::async(std::launch::async, [&] {
    LineReader reader(stream.get(), 100);
    std::string line;
    reader.next(line);
    return line;
  });
  const bool answered = got.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  close(ends[1]);  // lets a reader that waits for more input finish
  EXPECT_TRUE(answered);
  EXPECT_EQ(got.get(), "{\"id\":1}");
}

}  // namespace
}  // namespace brivantor::cli

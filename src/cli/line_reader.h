#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace brivantor::cli {

// Reads lines from a stream without ever holding more than `max_line` bytes of one line: the
// rest of a longer line is read and dropped as it comes.
class LineReader {
 public:
  LineReader(std::FILE* stream, std::size_t max_line) : stream_(stream), max_line_(max_line) {}

  enum class Result { Line, TooLong, End };

  // The next line, without its end, in `line`; TooLong leaves `line` empty.
  Result next(std::string& line);

 private:
  std::FILE* stream_;
  std::size_t max_line_;
};

}  // namespace brivantor::cli

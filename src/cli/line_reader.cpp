#include "cli/line_reader.h"

#include <cstring>

namespace brivantor::cli {

bool LineReader::fill() {
  at_ = 0;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), stream_);
  return end_ > 0;
}

LineReader::Result LineReader::next(std::string& line) {
  line.clear();
  bool too_long = false;
  bool read_any = false;
  for (;;) {
    if (at_ == end_ && !fill()) {
      if (!read_any) return Result::End;
      return too_long ? Result::TooLong : Result::Line;
    }
    read_any = true;
    const char* start = buffer_.data() + at_;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - at_));
    const std::size_t count = newline ? static_cast<std::size_t>(newline - start) : end_ - at_;
    if (!too_long) {
      if (line.size() + count > max_line_) {
        too_long = true;
        line.clear();
        line.shrink_to_fit();
      } else {
        line.append(start, count);
      }
    }
    at_ += count;
    if (newline) {
      ++at_;
      return too_long ? Result::TooLong : Result::Line;
    }
  }
}

}  // namespace brivantor::cli

#include "cli/line_reader.h"

namespace brivantor::cli {

// Byte by byte through the stream's own buffer: a block read would wait for more input than an
// interactive caller sends before it reads the answer.
LineReader::Result LineReader::next(std::string& line) {
  line.clear();
  bool too_long = false;
  int c = getc_unlocked(stream_);
  if (c == EOF) return Result::End;
  for (; c != EOF && c != '\n'; c = getc_unlocked(stream_)) {
    if (too_long) continue;
    if (line.size() == max_line_) {
      too_long = true;
      line.clear();
      line.shrink_to_fit();
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  return too_long ? Result::TooLong : Result::Line;
}

}  // namespace brivantor::cli

#pragma once

// Text for people on a terminal: sizes, aligned tables and lines cut to a width. Widths count
// code points, so accented names line up.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brivantor::cli {

// 1536 -> "1.5 KB", the way the window shows sizes.
std::string human_size(std::uint64_t bytes);

// Control characters (a newline or an escape sequence in a file name) would break lines or
// drive the terminal; each becomes "?".
std::string printable(std::string_view text);

// Code points in UTF-8 text.
std::size_t display_width(std::string_view text);

// Keeps the end of `text` (a path's file name matters most), opened by "...", within `width`.
std::string cut_left(std::string_view text, std::size_t width);

enum class Align { Left, Right };

// A header and rows as lines, columns two spaces apart; the last column is never padded.
std::vector<std::string> aligned_table(const std::vector<std::string>& header,
                                       const std::vector<std::vector<std::string>>& rows,
                                       const std::vector<Align>& align);

}  // namespace brivantor::cli

#pragma once

// Start-up timing on request: with BRIVANTOR_FIRST_FRAME set ("stderr" or a file's path), the
// page tells the window when it has drawn the first frame that shows the dashboard's figures,
// and the window writes one line with the time since the process started; with
// BRIVANTOR_FIRST_FRAME_QUIT=1 it then closes. Benchmarks time the window this way, without a
// driver in the process.

#include <optional>
#include <string>
#include <string_view>

namespace brivantor {

inline constexpr const char* kFirstFrameVariable = "BRIVANTOR_FIRST_FRAME";
inline constexpr const char* kFirstFrameQuitVariable = "BRIVANTOR_FIRST_FRAME_QUIT";
// The page's own call once that frame is drawn.
inline constexpr const char* kFirstFrameCall = "first_frame_shown";

struct FirstFrameRequest {
  std::string target;  // "stderr", or the path of a file the line is appended to
  bool quit = false;
};

// The request the two variables make, or none when the first is unset or empty.
std::optional<FirstFrameRequest> first_frame_request(const char* target, const char* quit);

// Milliseconds from the process's start (as the kernel recorded it, to its clock tick) to now,
// from the text of /proc/self/stat and the boot clock's reading; none when the text is not one.
std::optional<double> ms_since_start(std::string_view stat, double boot_clock_ms, long ticks_per_s);

// The line written: the age in whole milliseconds, then the wall-clock time in epoch milliseconds
// for a caller that took its own time before starting the program.
std::string first_frame_line(std::optional<double> since_start_ms, double epoch_ms);

// Writes the line for the frame drawn now to the request's target; false (with a console
// message) when the file cannot be written. Only a regular file or a new one is written, never
// through a link.
bool write_first_frame_line(const FirstFrameRequest& request);

}  // namespace brivantor

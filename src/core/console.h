#pragma once

#include <functional>
#include <string_view>

namespace brivantor::console {

// The informational trace: plain lines opened by a symbol. Lines go to standard output, failures
// to standard error; the command line sends both to standard error so stdout carries only JSON.
void info(std::string_view line);
void error(std::string_view line);

using LineSink = std::function<void(std::string_view line, bool is_error)>;

// Replaces where lines go (tests capture them); an empty sink restores the defaults.
void set_sink(LineSink sink);
void send_everything_to_stderr();

}  // namespace brivantor::console

#pragma once

// How a subcommand for people writes its answer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/answer.h"
#include "core/locale_language.h"

namespace brivantor::cli {

struct PeopleOutput {
  bool json = false;       // the command's JSON answer instead of text
  bool terminal = false;   // stdout is a terminal: progress lines may be drawn
  std::size_t width = 80;  // the terminal's columns
};

// Writes lines to stdout.
void print_lines(const std::vector<std::string>& lines);

// Prints an error answer as "brivantor: TEXT" on stderr (as a JSON string on stdout with --json)
// and gives exit code 1; a result is printed as JSON with --json, else handed to `show`.
template <typename Show>
int print_answer(const Answer& answer, const PeopleOutput& out, Show show);

void print_error_answer(const Answer& answer, const PeopleOutput& out);

// A failed answer's words for the person, in their language (messages.h).
std::string failure_text(const Answer& answer);
// The same for a failure an answer lists ({"error": TEXT, "error_code": NAME,
// "error_details": [...]}), read without trusting its shape.
std::string row_failure_text(const Json& row);
std::string row_failure_in(Language language, const Json& row);

// The member `key` of an answer's object, or null when the object lacks it: answers are read
// without trusting their shape.
const Json& field(const Json& object, std::string_view key);

// A count or size from an answer: a whole number that is not negative, else 0.
std::uint64_t count_in(const Json& value);
void print_json(const Json& value);

template <typename Show>
int print_answer(const Answer& answer, const PeopleOutput& out, Show show) {
  if (!answer.is_ok()) {
    print_error_answer(answer, out);
    return 1;
  }
  if (out.json) {
    print_json(answer.value());
  } else {
    show(answer.value());
  }
  return 0;
}

}  // namespace brivantor::cli

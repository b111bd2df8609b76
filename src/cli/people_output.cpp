#include "cli/people_output.h"

#include "cli/output.h"
#include "cli/text_table.h"

namespace brivantor::cli {

void print_lines(const std::vector<std::string>& lines) {
  for (const auto& line : lines) write_line(stdout, line);
}

void print_error_answer(const Answer& answer, const PeopleOutput& out) {
  if (out.json) {
    write_line(stdout, json_text(Json(answer.error())));
  } else {
    write_line(stderr, "brivantor: " + printable(answer.error()));
  }
}

const Json& field(const Json& object, std::string_view key) {
  static const Json missing;
  if (!object.is_object()) return missing;
  const auto found = object.find(key);
  return found == object.end() ? missing : *found;
}

std::uint64_t count_in(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
    return value.get<std::uint64_t>();
  return 0;
}

void print_json(const Json& value) { write_line(stdout, json_text(value)); }

}  // namespace brivantor::cli

#include "cli/people_output.h"

#include "cli/messages.h"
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
    write_line(stderr, "brivantor: " + printable(failure_text(answer)));
  }
}

std::string failure_text(const Answer& answer) {
  return failure_in(message_language(), answer.error_code(), answer.error_details(),
                    answer.error());
}

std::string row_failure_text(const Json& row) { return row_failure_in(message_language(), row); }

std::string row_failure_in(Language language, const Json& row) {
  const Json& text = field(row, "error");
  const std::string own = text.is_string() ? text.get<std::string>() : "";
  const Json& name = field(row, "error_code");
  const auto code = name.is_string() ? error_code_named(name.get<std::string>()) : std::nullopt;
  if (!code) return own;
  std::vector<std::string> details;
  for (const Json& detail : field(row, "error_details")) {
    if (!detail.is_string()) return own;
    details.push_back(detail.get<std::string>());
  }
  return failure_in(language, *code, details, own);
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

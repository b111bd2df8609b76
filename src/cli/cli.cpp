#include "cli/cli.h"

#include <future>
#include <string>
#include <string_view>

#include "cli/messages.h"
#include "cli/output.h"
#include "cli/people.h"
#include "cli/stdio_session.h"
#include "cli/usage_text.h"
#include "commands/cleaner/cleaner_rules.h"
#include "core/console.h"
#include "core/json_reader.h"

namespace brivantor::cli {
namespace {

// The categories come from the cleaning table, so a category it gains is named here too.
std::string usage() { return usage_text(message_language(), cleaning::category_keys_text()); }

int usage_error(std::string_view message) {
  write_line(stderr, "brivantor: " + std::string(message) + " (see brivantor --help)");
  return 2;
}

std::string_view type_name(ArgType type) {
  switch (type) {
    case ArgType::Text:
      return "text";
    case ArgType::U32:
      return "u32";
    case ArgType::Boolean:
      return "boolean";
    case ArgType::TextList:
      return "list of texts";
    case ArgType::Path:
      return "path";
    case ArgType::PathList:
      return "list of paths";
    case ArgType::RecordList:
      return "list of records";
  }
  return "?";
}

int list_commands(const CommandSurface& surface) {
  for (const Command& command : surface.table()) {
    std::string line = command.name;
    for (const ArgSpec& arg : command.args) {
      line += " " + arg.key + ":" + std::string(type_name(arg.type)) + (arg.required ? "" : "?");
    }
    write_line(stdout, line);
  }
  return 0;
}

int call_once(const CommandSurface& surface, const std::string& name, const std::string& text) {
  JsonRead read = read_json(text);
  if (!read.value) {
    if (read.too_deep) return usage_error("JSON arguments: " + read.error);
    return usage_error("malformed JSON arguments: " + text);
  }
  JsonLineEvents events(stderr);
  std::promise<Answer> answered;
  auto answer_future = answered.get_future();
  surface.call(name, std::move(*read.value), events,
               [&answered](Answer answer) { answered.set_value(std::move(answer)); });
  const Answer answer = answer_future.get();
  write_line(stdout, [&answer](const TextSink& out) { answer.write_json(out); });
  return answer.is_ok() ? 0 : 1;
}

}  // namespace

bool wants_command_line(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  return first != "--automation" && first != "--verbose";
}

bool window_trace_wanted(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--verbose") return true;
  }
  return false;
}

int run(int argc, char** argv, const CommandSurface& surface, Runtime& runtime) {
  console::send_everything_to_stderr();
  const std::string_view verb = argc > 1 ? argv[1] : "";
  if (verb == "--help" || verb == "-h" || verb == "help") {
    write_line(stdout, usage());
    return 0;
  }
  if (verb == "--version" || verb == "-V") {
    write_line(stdout, "brivantor " BRIVANTOR_VERSION);
    return 0;
  }
  if (is_people_command(verb)) return run_people_command(argc, argv, surface);
  if (verb == "commands" && argc == 2) return list_commands(surface);
  if (verb == "stdio" && argc == 2) return run_stdio_session(surface, runtime);
  if (verb == "call" && (argc == 3 || argc == 4)) {
    return call_once(surface, argv[2], argc == 4 ? argv[3] : "{}");
  }
  if (verb == "call") return usage_error("call takes a command name and at most one JSON text");
  return usage_error("unknown usage '" + std::string(verb) + "'");
}

}  // namespace brivantor::cli

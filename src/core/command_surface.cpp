#include "core/command_surface.h"

#include <exception>
#include <memory>

namespace brivantor {

CommandSurface::CommandSurface(std::vector<Command> table, Runtime& runtime)
    : table_(std::move(table)), runtime_(runtime) {}

Answer run_command(const Command& command, const Json& args, EventSink& window) {
  DecodeResult decoded = decode_args(command.name, command.args, args);
  if (decoded.error) return Answer::fail(ErrorCode::InvalidArgument, *decoded.error);
  try {
    return command.body(decoded.args, window);
  } catch (const std::exception& e) {
    return Answer::fail(ErrorCode::Failed, e.what());
  } catch (...) {
    return Answer::fail(ErrorCode::Failed, "internal error in command " + command.name);
  }
}

void CommandSurface::call(std::string_view name, Json args, EventSink& window, Reply reply) const {
  const Command* command = nullptr;
  for (const Command& row : table_) {
    if (row.name == name) {
      command = &row;
      break;
    }
  }
  if (command == nullptr) {
    reply(Answer::fail(ErrorCode::NotFound, "command " + std::string(name) + " not found",
                       {std::string(name)}));
    return;
  }
  if (command->answered_at_once) {
    reply(run_command(*command, args, window));
    return;
  }
  runtime_.spawn([command, args = std::move(args), &window, reply = std::move(reply)] {
    reply(run_command(*command, args, window));
  });
}

}  // namespace brivantor

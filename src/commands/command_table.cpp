#include "commands/command_table.h"

#include "commands/analyzer.h"

namespace brivantor {

std::vector<Command> command_table() {
  return {
      {"analyze_disk_cmd", {}, [](const Args&, EventSink&) { return analyze_disk(); }},
      {"get_home_dir_cmd", {}, [](const Args&, EventSink&) { return get_home_dir(); }},
  };
}

}  // namespace brivantor

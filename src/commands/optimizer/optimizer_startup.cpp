#include "commands/optimizer/optimizer.h"
#include "core/console.h"

namespace brivantor {

Json to_json(const StartupProgram& program) {
  return Json{{"name", utf8_lossy(program.name)},
              {"path", escape_path(program.path)},
              {"enabled", program.enabled},
              {"size", program.size},
              {"display_name",
               utf8_lossy(program.display_name.empty() ? program.name : program.display_name)},
              {"system_wide", program.system_wide},
              {"desktop_service", program.desktop_service}};
}

Answer get_startup_programs(const platform::AutostartFolders& folders) {
  Json list = Json::array();
  for (const platform::AutostartEntry& entry : platform::autostart_entries(folders)) {
    StartupProgram program{entry.name, platform::command_program(entry.command), entry.enabled};
    program.display_name = entry.display_name;
    program.system_wide = entry.system_wide;
    program.desktop_service = is_desktop_service(entry.name, entry.desktop_part);
    list.push_back(to_json(program));
  }
  console::info("✓ Found " + std::to_string(list.size()) + " startup programs");
  return Answer::ok(std::move(list));
}

Answer disable_startup_program(const platform::AutostartFolders& folders, const std::string& name) {
  if (!platform::hide_autostart_entry(folders, name)) {
    return Answer::fail(ErrorCode::Failed, "Failed to disable startup program: " + name);
  }
  console::info("✓ Disabled startup program: " + utf8_lossy(name));
  return Answer::ok(nullptr);
}

}  // namespace brivantor

namespace brivantor {

Answer enable_startup_program(const platform::AutostartFolders& folders, const std::string& name) {
  if (!platform::show_autostart_entry(folders, name)) {
    return Answer::fail(ErrorCode::Failed, "Failed to enable startup program: " + name);
  }
  console::info("✓ Enabled startup program: " + utf8_lossy(name));
  return Answer::ok(nullptr);
}

}  // namespace brivantor

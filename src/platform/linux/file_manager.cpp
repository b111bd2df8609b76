#include "platform/file_manager.h"

#include <cstdlib>

#include "platform/processes.h"

namespace brivantor::platform {

// xdg-open hands the folder to whatever the desktop names as its folder handler and returns.
Expected<bool> open_in_file_manager(const std::string& folder) {
  const char* search_path = std::getenv("PATH");
  const auto opener = find_on_search_path("xdg-open", search_path ? search_path : "");
  if (!opener) return Expected<bool>::failure("xdg-open introuvable");
  // "--" would be taken for a file name by xdg-open, so a name that could read as an option is
  // never passed: the folder is always an absolute path.
  if (folder.empty() || folder.front() != '/') return Expected<bool>::failure("chemin non absolu");
  auto outcome = run_child(ChildRun{*opener, {folder}, {}});
  if (!outcome) return Expected<bool>::failure(outcome.error());
  if (outcome->exit_code != 0) {
    return Expected<bool>::failure("xdg-open a échoué (code " + std::to_string(outcome->exit_code) +
                                   ")");
  }
  return true;
}

}  // namespace brivantor::platform

#include "core/install_layout.h"

#include <filesystem>

namespace brivantor {
namespace {

// The prefix of an installed program is the parent of its bin/ folder. A program folder that is
// not absolute (it could not be found) gives no prefix: that would load code from the working
// folder.
std::vector<std::string> beside_then_installed(const std::string& program_folder,
                                               const std::string& beside,
                                               const std::string& below_prefix) {
  std::vector<std::string> candidates{program_folder + "/" + beside};
  const std::filesystem::path folder(program_folder);
  if (folder.is_absolute()) {
    candidates.push_back((folder.parent_path() / below_prefix).lexically_normal().string());
  }
  return candidates;
}

}  // namespace

std::vector<std::string> window_module_candidates(const std::string& program_folder) {
  return beside_then_installed(program_folder, "brivantor-window.so",
                               "lib/brivantor/brivantor-window.so");
}

std::vector<std::string> packaged_database_candidates(const std::string& program_folder) {
  return beside_then_installed(program_folder, "clamav/database",
                               "share/brivantor/clamav/database");
}

std::vector<std::string> packaged_cleaners_candidates(const std::string& program_folder) {
  return beside_then_installed(program_folder, "cleaners", "share/brivantor/cleaners");
}

}  // namespace brivantor

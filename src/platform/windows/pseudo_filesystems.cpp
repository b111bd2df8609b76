#include "platform/pseudo_filesystems.h"

// Windows has no kernel tables mounted as folders.

namespace brivantor::platform {

bool pseudo_filesystem_name(std::string_view) { return false; }

bool is_pseudo_filesystem_folder(const std::string&) { return false; }

}  // namespace brivantor::platform

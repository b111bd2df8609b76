#include "platform/system_helper.h"

namespace brivantor::platform {

// The system's own areas are the Linux helper's; Windows has no such helper.
std::optional<std::string> system_helper_path() { return std::nullopt; }

bool is_administrator() { return false; }

std::optional<std::string> pkexec_path() { return std::nullopt; }

}  // namespace brivantor::platform

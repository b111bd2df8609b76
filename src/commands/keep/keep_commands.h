#pragma once

// The keep list's commands: what the Settings screen and `brivantor keep` read and write.

#include <string>
#include <vector>

#include "core/answer.h"

namespace brivantor {

// {"entries": [...], "warning": text or null}.
Answer get_keep_list();
// Replaces the whole list; answers as get_keep_list().
Answer set_keep_list(const std::vector<std::string>& entries);

}  // namespace brivantor

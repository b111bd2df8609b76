#pragma once

// The keep list's commands: what the Settings screen and `brivantor keep` read and write.

#include <string>
#include <vector>

#include "core/answer.h"

namespace brivantor {

// {"entries": [...], "warning": text or null, "damaged": whether the list is damaged with no
// earlier list to stand in (everything is kept until it is repaired or reset)}.
Answer get_keep_list();
// Replaces the whole list; answers as get_keep_list(). Refused while the list is damaged.
Answer set_keep_list(const std::vector<std::string>& entries);
// Sets the stored list aside and starts an empty one; answers as get_keep_list(), with
// "was_damaged" and "saved_aside" (the path it went to, or null when there was none).
Answer reset_keep_list_answer();

}  // namespace brivantor

#pragma once

// What a run nobody watches (the guard, a scheduled scan) does with a detection: it sets aside
// only what is certain. A heuristic finding is doubtful, and a file of an installed package is
// far more likely a false alarm: both are left in place and told.

#include <optional>
#include <string>
#include <string_view>

namespace brivantor {

enum class UnattendedChoice { SetAside, LeaveDoubtful, LeavePackaged };

UnattendedChoice unattended_choice(std::string_view threat,
                                   const std::optional<std::string>& package);

}  // namespace brivantor

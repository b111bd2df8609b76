#pragma once

#include <windows.h>

namespace brivantor::platform::windows_side {

// Whether the open file's owner is the user this process runs as (or, with `administrators`,
// the Administrators group, which owns what an elevated program writes). What others may write
// comes from the access list, which in the user's profile is private by inheritance.
bool owned_by_current_user(HANDLE file, bool administrators);

}  // namespace brivantor::platform::windows_side

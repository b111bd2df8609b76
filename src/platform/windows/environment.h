#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace brivantor::platform::windows_side {

// The UTF-8 value of the environment variable `name`; nullopt when unset. Read wide, as the
// narrow environment holds the ANSI code page's approximation of other characters.
std::optional<std::string> environment_value(const char* name);

// The known folder `id` (Profile, LocalAppData, RoamingAppData …).
std::optional<std::string> known_folder(const GUID& id);

}  // namespace brivantor::platform::windows_side

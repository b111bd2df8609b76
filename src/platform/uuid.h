#pragma once

#include <string>

namespace brivantor::platform {

// A fresh random (version 4) UUID, lower-case and hyphenated, 36 characters.
std::string random_uuid();

}  // namespace brivantor::platform

#pragma once

// The text of `brivantor --help`, in the person's language.

#include <string>

#include "core/locale_language.h"

namespace brivantor::cli {

// `categories`: the cleaning categories as the cleaning table names them ("temp, browser, ...").
std::string usage_text(Language language, const std::string& categories);

}  // namespace brivantor::cli

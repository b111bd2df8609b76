#pragma once

// Unicode case and character classes of single characters, whatever the user's locale.

namespace brivantor::platform {

char32_t character_lower(char32_t value);
bool character_alphanumeric(char32_t value);

}  // namespace brivantor::platform

#pragma once

// Unicode case and character classes of single characters, whatever the user's locale.

namespace brivantor::platform {

// The simple (one character) lower case; the few longer mappings are the caller's.
char32_t character_lower(char32_t value);
// Unicode's Alphabetic or Numeric (categories Nd, Nl and No).
bool character_alphanumeric(char32_t value);

}  // namespace brivantor::platform

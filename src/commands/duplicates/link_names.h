#pragma once

// The temporary name under which a file's replacement link is made beside it before it is renamed
// over the file: "." + the file's name (its first 180 bytes) + ".brivantor-link-" + 12 lower-case
// hexadecimal digits. A name of exactly that form is the only kind ever taken for one left behind
// by a run that was stopped halfway.

#include <string>
#include <string_view>

namespace brivantor {

inline constexpr std::size_t kMaxTemporaryStem = 180;
inline constexpr std::size_t kTemporaryRandomDigits = 12;
inline constexpr std::string_view kTemporaryLinkMark = ".brivantor-link-";

// The temporary name for the file `name`; `random_digits` are the 12 hexadecimal digits.
std::string temporary_link_name(const std::string& name, std::string_view random_digits);

// Whether `candidate` has the exact form of a temporary name for the file `name`.
bool is_temporary_link_name(std::string_view candidate, const std::string& name);

}  // namespace brivantor

#include "commands/duplicates/link_names.h"

#include <algorithm>

namespace brivantor {
namespace {

std::string prefix_for(const std::string& name) {
  return "." + name.substr(0, kMaxTemporaryStem) + std::string(kTemporaryLinkMark);
}

bool lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string temporary_link_name(const std::string& name, std::string_view random_digits) {
  return prefix_for(name) + std::string(random_digits);
}

bool is_temporary_link_name(std::string_view candidate, const std::string& name) {
  const std::string prefix = prefix_for(name);
  if (!candidate.starts_with(prefix)) return false;
  const std::string_view digits = candidate.substr(prefix.size());
  return digits.size() == kTemporaryRandomDigits &&
         std::all_of(digits.begin(), digits.end(), lower_hex);
}

}  // namespace brivantor

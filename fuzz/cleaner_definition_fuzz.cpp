// A cleaner definition file, the protected list and the browsers' profile files: outside input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/cleaner/cleaner_rules.h"
#include "commands/cleaner/definition.h"
#include "commands/cleaner/profile_files.h"

using namespace brivantor::cleaning;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const auto keys = category_keys();
  for (const Origin origin : {Origin::Shipped, Origin::Person}) {
    const auto parsed = parse_definition(text, origin, keys);
    // What loads keeps the rules: ids, and paths that leave no folder.
    if (parsed.value) {
      if (!is_cleaner_id(parsed.value->id)) __builtin_trap();
      for (const Row& row : parsed.value->rows) {
        if (origin == Origin::Person && row.tool != Tool::None) __builtin_trap();
        for (const Place& place : row.places) {
          for (const std::string& name : place.path.components) {
            if (name.empty() || name == "." || name == ".." ||
                name.find('/') != std::string::npos) {
              __builtin_trap();
            }
          }
        }
      }
    } else if (parsed.refusal.en.empty() || parsed.refusal.fr.empty()) {
      __builtin_trap();
    }
  }
  (void)parse_protected_list(text);
  for (const FirefoxProfileEntry& entry : firefox_profile_entries(text)) {
    if (const auto names = profile_names_below("/home/a/.mozilla/firefox", entry)) {
      for (const std::string& name : *names) {
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
          __builtin_trap();
      }
    }
  }
  for (const std::string& name : chromium_profile_names(text)) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
      __builtin_trap();
  }
  // Names and patterns are at most 255 bytes.
  if (size > 1 && size <= 510) (void)name_matches(text.substr(0, size / 2), text.substr(size / 2));
  return 0;
}

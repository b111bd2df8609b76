#pragma once

// The paths a person never wants selected: folders, files and simple globs. A walk handed these
// rules neither visits nor enters what they keep, so every area that selects files through the
// walk leaves the same things alone.

#include <string>
#include <string_view>
#include <vector>

namespace brivantor {

// One kept place, split into names. In a name, "*" stands for any run of characters and "?" for
// one; a name that is exactly "**" stands for any number of folders, none included.
class KeepRules {
 public:
  KeepRules() = default;
  // `patterns` are absolute paths in the system's own bytes; relative ones are left out, since
  // they name nothing a walk meets.
  explicit KeepRules(const std::vector<std::string>& patterns);

  // Whether `path` is kept: a pattern names it or one of the folders above it.
  bool keeps(std::string_view path) const;
  bool empty() const { return patterns_.empty(); }

 private:
  std::vector<std::vector<std::string>> patterns_;
};

// Whether `name` matches one name of a pattern ("*" and "?" as above).
bool keep_name_matches(std::string_view pattern, std::string_view name);

}  // namespace brivantor

#pragma once

// The paths a person never wants selected: folders, files and simple globs. A walk handed these
// rules neither visits nor enters what they keep, so every area that selects files through the
// walk leaves the same things alone.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/files.h"

namespace brivantor {

// A kept place as found on the disk: the kept folder or file itself, and the folder that holds it
// with its name there. Another path to the same place (a bind mount, a link, "." or ".." on the
// way) meets the same identities, so the place is kept by identity whatever its spelling.
struct KeptPlace {
  std::optional<platform::FileIdentity> place;  // nothing while nothing is there yet
  std::optional<platform::FileIdentity> folder;
  std::string name;  // in `folder`
};

// One kept place, split into names. In a name, "*" stands for any run of characters and "?" for
// one; a name that is exactly "**" stands for any number of folders, none included.
class KeepRules {
 public:
  KeepRules() = default;
  // `patterns` are absolute paths in the system's own bytes; relative ones are left out, since
  // they name nothing a walk meets.
  explicit KeepRules(const std::vector<std::string>& patterns,
                     const std::vector<KeptPlace>& places = {});

  // Whether `path` is kept by its spelling: a pattern names it or one of the folders above it.
  bool keeps(std::string_view path) const;
  // Whether the folder or file of this identity is a kept place itself.
  bool keeps_place(const platform::FileIdentity& identity) const;
  // Whether the entry `name` of the folder of identity `folder` is a kept place.
  bool keeps_entry(const platform::FileIdentity& folder, std::string_view name) const;
  // Whether any kept place was found on the disk, so that identities are worth reading.
  bool knows_places() const { return !places_.empty() || !entries_.empty(); }
  bool empty() const { return patterns_.empty() && !knows_places(); }

 private:
  std::vector<std::vector<std::string>> patterns_;
  std::unordered_set<platform::FileIdentity, platform::FileIdentityHash> places_;
  std::unordered_map<platform::FileIdentity, std::vector<std::string>, platform::FileIdentityHash>
      entries_;
};

// Whether `name` matches one name of a pattern ("*" and "?" as above).
bool keep_name_matches(std::string_view pattern, std::string_view name);

}  // namespace brivantor

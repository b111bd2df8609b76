#pragma once

// The keep list met with the disk. A kept path may be reached by many spellings (a link on the
// way, "." or "..", a bind mount of its folder elsewhere): the rules hold each entry as written,
// as it reads once its links, "." and ".." are resolved, and by the identities of the place it
// names, so that every spelling of a kept place is kept.

#include <string>
#include <vector>

#include "fs/keep_rules.h"

namespace brivantor {

// The rules of `patterns` (absolute, in the system's own bytes), each resolved on the disk as it
// stands now. A glob is resolved up to its first wildcard and kept by its spellings alone.
KeepRules keep_rules_on_disk(const std::vector<std::string>& patterns);

// Whether the file or folder at `path` is kept, whatever way the path reaches it: by its spelling,
// its resolved spelling, or the identity of the place or of any folder above it.
bool keeps_named_place(const KeepRules& rules, const std::string& path);

}  // namespace brivantor

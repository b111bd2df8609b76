#include "fs/kept_places.h"

#include <optional>
#include <string_view>

#include "platform/folder_listing.h"
#include "platform/path_separator.h"
#include "platform/regular_file.h"

namespace brivantor {
namespace {

std::vector<std::string> names_of(std::string_view path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || platform::is_path_separator(path[i])) {
      if (i > start) names.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return names;
}

// The first `count` names of a path that starts at the root ("/") when `from_root`, else at a
// drive ("C:").
std::string joined(const std::vector<std::string>& names, std::size_t count, bool from_root) {
  std::string path = from_root ? std::string(1, platform::kPathSeparator) : std::string();
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) path += platform::kPathSeparator;
    path += names[i];
  }
  // A drive alone ("C:") names the drive's current folder; its root is "C:\".
  if (!from_root && count == 1) path += platform::kPathSeparator;
  return path;
}

bool from_root(std::string_view path) {
  return !path.empty() && platform::is_path_separator(path.front());
}

// The names with "." left out and ".." taking the name before it away: what the path reads
// without its links resolved, for paths that lead nowhere yet.
std::vector<std::string> lexical_names(std::string_view path) {
  std::vector<std::string> names;
  for (std::string& name : names_of(path)) {
    if (name == ".") continue;
    if (name == "..") {
      if (names.size() > (from_root(path) ? 0u : 1u)) names.pop_back();
      continue;
    }
    names.push_back(std::move(name));
  }
  return names;
}

bool wildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::optional<platform::FileIdentity> identity_of(const std::string& path) {
  const auto metadata = platform::target_metadata(path);
  if (!metadata) return std::nullopt;
  return metadata->identity;
}

// `path` with every link, "." and ".." resolved; when the last name leads nowhere yet, its folder
// resolved and the name put back.
std::optional<std::string> resolved(const std::string& path) {
  if (auto whole = platform::resolve_path(path)) return whole;
  const std::vector<std::string> names = lexical_names(path);
  if (names.empty()) return std::nullopt;
  const auto folder = platform::resolve_path(joined(names, names.size() - 1, from_root(path)));
  if (!folder) return std::nullopt;
  std::string within = *folder;
  if (!platform::is_path_separator(within.back())) within += platform::kPathSeparator;
  return within + names.back();
}

}  // namespace

KeepRules keep_rules_on_disk(const std::vector<std::string>& patterns) {
  std::vector<std::string> spellings;
  std::vector<KeptPlace> places;
  for (const std::string& pattern : patterns) {
    spellings.push_back(pattern);
    const bool rooted = from_root(pattern);
    const std::vector<std::string> names = lexical_names(pattern);
    spellings.push_back(joined(names, names.size(), rooted));
    std::size_t fixed = 0;
    while (fixed < names.size() && !wildcard(names[fixed])) ++fixed;
    const auto real = resolved(joined(names, fixed, rooted));
    if (!real) continue;
    std::string spelled = *real;
    for (std::size_t i = fixed; i < names.size(); ++i) {
      if (!platform::is_path_separator(spelled.back())) spelled += platform::kPathSeparator;
      spelled += names[i];
    }
    spellings.push_back(spelled);
    if (fixed < names.size()) continue;
    const std::vector<std::string> real_names = names_of(*real);
    if (real_names.empty()) {
      places.push_back({identity_of(*real), std::nullopt, {}});
      continue;
    }
    const bool real_rooted = from_root(*real);
    places.push_back({identity_of(*real),
                      identity_of(joined(real_names, real_names.size() - 1, real_rooted)),
                      real_names.back()});
  }
  return KeepRules(spellings, places);
}

bool keeps_named_place(const KeepRules& rules, const std::string& path) {
  if (rules.empty()) return false;
  if (rules.keeps(path)) return true;
  const auto real = resolved(path);
  if (!real) {
    const std::vector<std::string> names = lexical_names(path);
    return rules.keeps(joined(names, names.size(), from_root(path)));
  }
  if (rules.keeps(*real)) return true;
  if (!rules.knows_places()) return false;
  // The place, then every folder above it up to the root.
  const std::vector<std::string> names = names_of(*real);
  const bool rooted = from_root(*real);
  for (std::size_t count = names.size() + 1; count-- > 0;) {
    if (count == 0 && !rooted) break;
    const auto identity = identity_of(joined(names, count, rooted));
    if (!identity) continue;
    if (rules.keeps_place(*identity)) return true;
    if (count < names.size() && rules.keeps_entry(*identity, names[count])) return true;
  }
  return false;
}

}  // namespace brivantor

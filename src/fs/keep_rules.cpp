#include "fs/keep_rules.h"

#include "platform/path_separator.h"

namespace brivantor {
namespace {

constexpr std::string_view kAnyFolders = "**";

std::vector<std::string_view> names_of(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || platform::is_path_separator(path[i])) {
      if (i > start) names.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return names;
}

bool absolute(std::string_view path) {
  if (!path.empty() && platform::is_path_separator(path.front())) return true;
  // A drive letter: "C:\" or "C:/".
  return platform::kPathSeparator == '\\' && path.size() >= 3 && path[1] == ':' &&
         platform::is_path_separator(path[2]);
}

// Whether the pattern's names match the first names of `path` (the rest lies below). Every
// pattern position reachable after each name is tracked at once, so "**" costs a pass, never a
// backtrack: hostile patterns stay linear in the path's depth.
bool matches_prefix(const std::vector<std::string>& pattern,
                    const std::vector<std::string_view>& path) {
  const std::size_t size = pattern.size();
  std::vector<char> at(size + 1, 0);
  const auto close_over_any = [&](std::vector<char>& positions) {
    for (std::size_t i = 0; i < size; ++i) {
      if (positions[i] && pattern[i] == kAnyFolders) positions[i + 1] = 1;
    }
  };
  at[0] = 1;
  close_over_any(at);
  for (const std::string_view name : path) {
    if (at[size]) return true;
    std::vector<char> next(size + 1, 0);
    for (std::size_t i = 0; i < size; ++i) {
      if (!at[i]) continue;
      if (pattern[i] == kAnyFolders) {
        next[i] = 1;
      } else if (keep_name_matches(pattern[i], name)) {
        next[i + 1] = 1;
      }
    }
    close_over_any(next);
    at = std::move(next);
  }
  return at[size] != 0;
}

}  // namespace

KeepRules::KeepRules(const std::vector<std::string>& patterns,
                     const std::vector<KeptPlace>& places) {
  for (const KeptPlace& kept : places) {
    if (kept.place) places_.insert(*kept.place);
    if (kept.folder && !kept.name.empty()) entries_[*kept.folder].push_back(kept.name);
  }
  for (const std::string& pattern : patterns) {
    if (!absolute(pattern)) continue;
    std::vector<std::string> names;
    for (const std::string_view name : names_of(pattern)) names.emplace_back(name);
    // A pattern of nothing but "**" would keep every path; the root itself is named "/".
    patterns_.push_back(std::move(names));
  }
}

bool KeepRules::keeps(std::string_view path) const {
  if (patterns_.empty()) return false;
  const std::vector<std::string_view> names = names_of(path);
  for (const auto& pattern : patterns_) {
    if (matches_prefix(pattern, names)) return true;
  }
  return false;
}

bool KeepRules::keeps_place(const platform::FileIdentity& identity) const {
  return places_.contains(identity);
}

bool KeepRules::keeps_entry(const platform::FileIdentity& folder, std::string_view name) const {
  const auto found = entries_.find(folder);
  if (found == entries_.end()) return false;
  for (const std::string& kept : found->second) {
    if (kept == name) return true;
  }
  return false;
}

bool keep_name_matches(std::string_view pattern, std::string_view name) {
  // The classic single-star backtrack: linear in practice, quadratic at worst.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace brivantor

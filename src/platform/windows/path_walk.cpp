#include <string_view>
#include <vector>

#include "platform/windows/handles.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform::windows_side {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The length of the root of `path` ("C:\", "\\server\share\", "\\?\C:\",
// "\\?\UNC\server\share\"); 0 when relative.
std::size_t root_length(std::string_view path) {
  std::size_t at = 0;
  if (path.starts_with("\\\\?\\") || path.starts_with("//?/")) at = 4;
  if (path.size() >= at + 3 && path[at + 1] == ':' && is_separator(path[at + 2])) {
    const char drive = path[at];
    if ((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')) return at + 3;
    return 0;
  }
  std::size_t share_start = 0;
  if (at == 0 && path.size() > 2 && is_separator(path[0]) && is_separator(path[1])) {
    share_start = 2;
  } else if (at == 4 && path.size() > 8 && is_separator(path[7]) &&
             (path.substr(4, 3) == "UNC" || path.substr(4, 3) == "unc")) {
    share_start = 8;  // "\\?\UNC\server\share\"
  }
  if (share_start != 0) {
    // \\server\share\: two names after the leading separators.
    std::size_t end = share_start;
    for (int names = 0; names < 2; ++names) {
      const std::size_t start = end;
      while (end < path.size() && !is_separator(path[end])) ++end;
      if (end == start || end == path.size()) return 0;
      ++end;
    }
    return end;
  }
  return 0;
}

std::vector<std::string> names_of(std::string_view text, std::string& refusal) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !is_separator(text[end])) ++end;
    std::string name(text.substr(start, end - start));
    if (name == "..") {
      refusal = "path holds \"..\"";
      return {};
    }
    if (!name.empty() && name != ".") names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

ParentOfPath walk(UniqueHandle folder, const std::vector<std::string>& names) {
  ParentOfPath parent;
  if (names.empty()) {
    parent.error = ERROR_DIRECTORY;
    return parent;
  }
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    DWORD error = 0;
    UniqueHandle next = open_in_folder(folder.get(), names[i], kFolderAccess, kShareAll, FILE_OPEN,
                                       FILE_OPEN_FOR_BACKUP_INTENT, error);
    if (!next.valid()) {
      parent.error = error;
      return parent;
    }
    const auto facts = facts_of(next.get());
    if (!facts) {
      parent.error = GetLastError();
      return parent;
    }
    const EntryKind kind = kind_of(facts->attributes, facts->reparse_tag);
    if (kind != EntryKind::Folder) {
      parent.stopped_at_link = kind == EntryKind::Link;
      parent.error = ERROR_DIRECTORY;
      return parent;
    }
    folder = std::move(next);
  }
  parent.folder = std::move(folder);
  parent.name = names.back();
  return parent;
}

}  // namespace

std::string extended_length_path(const std::string& path) {
  if (path.find('\0') != std::string::npos || path.starts_with("\\\\?\\") ||
      path.starts_with("\\\\.\\") || path.starts_with("//?/") || path.starts_with("//./")) {
    return path;
  }
  std::string prefix;
  std::size_t from = 0;
  if (path.size() >= 3 && path[1] == ':' && is_separator(path[2]) &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    prefix = "\\\\?\\" + path.substr(0, 2) + "\\";
    from = 3;
  } else if (path.size() > 2 && is_separator(path[0]) && is_separator(path[1]) &&
             !is_separator(path[2])) {
    prefix = "\\\\?\\UNC\\";
    from = 2;
  } else {
    return path;  // relative, or rooted on the current drive: the system resolves it as it is
  }
  // Names are taken as written in this form: "." and ".." would not be resolved, so such a path
  // stays as it is, and runs of separators become one.
  std::string result = prefix;
  std::size_t start = from;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view name = std::string_view(path).substr(start, end - start);
    if (name == "." || name == "..") return path;
    if (!name.empty()) {
      if (result.size() > prefix.size()) result += '\\';
      result += name;
    }
    start = end + 1;
  }
  if (is_separator(path.back()) && result.size() > prefix.size()) result += '\\';
  return result;
}

std::optional<std::wstring> wide_path_of(const std::string& path) {
  return wide_of(extended_length_path(path));
}

ParentOfPath open_parent_of(const std::string& path) {
  ParentOfPath parent;
  if (path.find('\0') != std::string::npos) {
    parent.refusal = "path holds a NUL character";
    return parent;
  }
  const std::size_t root = root_length(path);
  if (root == 0) {
    parent.refusal = "path not absolute";
    return parent;
  }
  const auto names = names_of(std::string_view(path).substr(root), parent.refusal);
  if (!parent.refusal.empty()) return parent;
  std::string root_text = path.substr(0, root);
  for (char& c : root_text) {
    if (c == '/') c = '\\';
  }
  const auto wide_root = wide_of(root_text);
  UniqueHandle folder(wide_root ? CreateFileW(wide_root->c_str(), kFolderAccess, kShareAll, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)
                                : INVALID_HANDLE_VALUE);
  if (!folder.valid()) {
    parent.error = GetLastError();
    return parent;
  }
  return walk(std::move(folder), names);
}

ParentOfPath open_parent_below(UniqueHandle folder, std::string_view relative) {
  ParentOfPath parent;
  const auto names = names_of(relative, parent.refusal);
  if (!parent.refusal.empty()) return parent;
  return walk(std::move(folder), names);
}

std::string error_text(DWORD code) { return system_message(code); }

}  // namespace brivantor::platform::windows_side

#include "commands/duplicates/resolve_request.h"

#include <algorithm>
#include <array>
#include <utility>

namespace brivantor {
namespace {

constexpr std::array<std::pair<std::string_view, ResolveAction>, 3> kActions{{
    {"trash", ResolveAction::Trash},
    {"delete", ResolveAction::Delete},
    {"hardlink", ResolveAction::Hardlink},
}};

Expected<std::vector<std::string>> read_paths(const Json& group, const char* key) {
  using Result = Expected<std::vector<std::string>>;
  const auto found = group.find(key);
  if (found == group.end() || found->is_null()) return std::vector<std::string>{};
  if (!found->is_array()) return Result::failure(std::string("`") + key + "` is not a list");
  std::vector<std::string> paths;
  for (const Json& element : *found) {
    if (!element.is_string()) return Result::failure(std::string("`") + key + "` holds a non-text");
    std::string bytes = unescape_path(element.get_ref<const std::string&>());
    if (bytes.empty() || bytes.find('\0') != std::string::npos) {
      return Result::failure(std::string("`") + key + "` holds an empty path or a NUL character");
    }
    if (std::find(paths.begin(), paths.end(), bytes) == paths.end())
      paths.push_back(std::move(bytes));
  }
  return paths;
}

Expected<ResolveAction> read_action(const Json& group) {
  const auto found = group.find("action");
  if (found == group.end() || found->is_null()) return ResolveAction::Trash;
  if (found->is_string()) {
    for (const auto& [name, action] : kActions)
      if (found->get_ref<const std::string&>() == name) return action;
  }
  return Expected<ResolveAction>::failure("`action` is not one of trash, delete, hardlink");
}

}  // namespace

std::string_view action_name(ResolveAction action) {
  for (const auto& [name, known] : kActions)
    if (known == action) return name;
  return "trash";
}

Expected<std::vector<ResolveGroup>> read_resolve_request(const Json& groups) {
  using Result = Expected<std::vector<ResolveGroup>>;
  std::vector<ResolveGroup> read;
  for (std::size_t at = 0; at < groups.size(); ++at) {
    const std::string where = "group " + std::to_string(at + 1) + ": ";
    auto files = read_paths(groups[at], "files");
    if (!files) return Result::failure(where + files.error());
    auto keep = read_paths(groups[at], "keep");
    if (!keep) return Result::failure(where + keep.error());
    const auto action = read_action(groups[at]);
    if (!action) return Result::failure(where + action.error());
    read.push_back({std::move(*files), std::move(*keep), *action});
  }
  return read;
}

}  // namespace brivantor

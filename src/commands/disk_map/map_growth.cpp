#include "commands/disk_map/map_growth.h"

#include <vector>

#include "core/json_reader.h"

namespace brivantor {
namespace {

// A folder as [name, size, [subfolders...]].
Json folder_entry(const MapNode& node, std::uint32_t level, std::size_t& budget) {
  Json subfolders = Json::array();
  if (node.children && level < kSnapshotLevels) {
    for (const MapNode& child : *node.children) {
      if (child.kind != MapKind::Folder || budget == 0) continue;
      --budget;
      subfolders.push_back(folder_entry(child, level + 1, budget));
    }
  }
  return Json::array({escape_path(node.name), node.size, std::move(subfolders)});
}

bool read_folder(const Json& entry, FolderSizes& out, std::uint32_t level, std::size_t& budget) {
  if (!entry.is_array() || entry.size() != 3 || !entry[0].is_string() ||
      !entry[1].is_number_unsigned() || !entry[2].is_array() || level > kSnapshotLevels) {
    return false;
  }
  out.size = entry[1].get<std::uint64_t>();
  for (const Json& child : entry[2]) {
    if (budget == 0) return false;
    --budget;
    if (!child.is_array() || child.empty() || !child[0].is_string()) return false;
    if (!read_folder(child, out.children[child[0].get<std::string>()], level + 1, budget))
      return false;
  }
  return true;
}

std::optional<std::int64_t> difference(const Json& size, std::uint64_t before) {
  if (!size.is_number_unsigned()) return std::nullopt;
  const auto now = size.get<std::uint64_t>();
  return now >= before ? static_cast<std::int64_t>(now - before)
                       : -static_cast<std::int64_t>(before - now);
}

void mark_unknown(Json& folder) {
  Json& children = folder["children"];
  if (!children.is_array()) return;
  for (Json& child : children) {
    if (!child.is_object() || child["kind"] != "folder") continue;
    child["growth"] = nullptr;
    mark_unknown(child);
  }
}

}  // namespace

std::string snapshot_text(const MapNode& tree, std::int64_t time) {
  std::size_t budget = kSnapshotFolders;
  return json_text(Json{{"version", 1}, {"time", time}, {"tree", folder_entry(tree, 0, budget)}});
}

std::optional<MapSnapshot> snapshot_from_text(std::string_view text) {
  if (text.size() > kLargestSnapshotBytes) return std::nullopt;
  // Two JSON levels per folder level, and the outer object.
  const JsonRead read = read_json(text, {}, 2 * kSnapshotLevels + 8);
  if (!read.value || !read.value->is_object()) return std::nullopt;
  const Json& value = *read.value;
  const auto version = value.find("version");
  const auto time = value.find("time");
  const auto tree = value.find("tree");
  if (version == value.end() || *version != 1 || time == value.end() ||
      !time->is_number_integer() || tree == value.end()) {
    return std::nullopt;
  }
  MapSnapshot snapshot;
  snapshot.time = time->get<std::int64_t>();
  // Between 1970 and the year 9999: any other time is no time a map was made.
  if (snapshot.time < 0 || snapshot.time > 253'402'300'799) return std::nullopt;
  std::size_t budget = kSnapshotFolders;
  if (!read_folder(*tree, snapshot.root, 0, budget)) return std::nullopt;
  return snapshot;
}

void add_growth(Json& tree_json, const FolderSizes& before) {
  if (!tree_json.is_object()) return;
  const auto change = difference(tree_json["size"], before.size);
  tree_json["growth"] = change ? Json(*change) : Json(nullptr);
  Json& children = tree_json["children"];
  if (!children.is_array()) return;
  for (Json& child : children) {
    if (!child.is_object() || child["kind"] != "folder") continue;
    const auto name = child["name"];
    const auto found =
        name.is_string() ? before.children.find(name.get<std::string>()) : before.children.end();
    if (found != before.children.end()) {
      add_growth(child, found->second);
    } else {
      child["growth"] = nullptr;
      mark_unknown(child);
    }
  }
}

}  // namespace brivantor

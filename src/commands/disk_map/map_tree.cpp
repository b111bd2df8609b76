#include "commands/disk_map/map_tree.h"

#include <algorithm>

namespace brivantor {
namespace {

bool larger_first(const MapNode& a, const MapNode& b) {
  if (a.size != b.size) return a.size > b.size;
  return a.name < b.name;
}

const char* kind_text(MapKind kind) {
  switch (kind) {
    case MapKind::Folder:
      return "folder";
    case MapKind::File:
      return "file";
    case MapKind::Rest:
      return "rest";
  }
  return "rest";
}

}  // namespace

MapNode file_node(std::string name, std::uint64_t size, std::uint64_t apparent_size) {
  return MapNode{std::move(name), MapKind::File, size, apparent_size, 1, 0, std::nullopt};
}

void add_totals(MapNode& parent, const MapNode& child) {
  parent.size += child.size;
  parent.apparent_size += child.apparent_size;
  parent.files += child.files;
  parent.folders += child.folders + (child.kind == MapKind::Folder ? 1 : 0);
}

void LargestChildren::add(MapNode child) {
  kept_.push_back(std::move(child));
  // Folding at twice the kept count keeps the cost of a child constant on average.
  if (kept_.size() > 2 * keep_ + 1) fold_beyond(keep_);
}

void LargestChildren::merge(LargestChildren&& other) {
  for (MapNode& child : other.kept_) add(std::move(child));
  if (!other.rest_) return;
  if (!rest_) {
    rest_ = std::move(other.rest_);
    return;
  }
  rest_->size += other.rest_->size;
  rest_->apparent_size += other.rest_->apparent_size;
  rest_->files += other.rest_->files;
  rest_->folders += other.rest_->folders;
}

void LargestChildren::fold_beyond(std::size_t count) {
  if (kept_.size() <= count) return;
  std::nth_element(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(count), kept_.end(),
                   larger_first);
  if (!rest_) rest_ = MapNode{kRestName, MapKind::Rest, 0, 0, 0, 0, std::nullopt};
  for (auto it = kept_.begin() + static_cast<std::ptrdiff_t>(count); it != kept_.end(); ++it) {
    add_totals(*rest_, *it);
  }
  kept_.resize(count);
}

std::vector<MapNode> LargestChildren::finish() && {
  fold_beyond(keep_);
  std::sort(kept_.begin(), kept_.end(), larger_first);
  if (rest_) kept_.push_back(std::move(*rest_));
  return std::move(kept_);
}

namespace {

void drop_children_below(MapNode& node, std::uint64_t min_size) {
  if (!node.children) return;
  for (MapNode& child : *node.children) {
    if (child.kind != MapKind::Folder) continue;
    if (child.size < min_size) {
      child.children.reset();
    } else {
      drop_children_below(child, min_size);
    }
  }
}

}  // namespace

void drop_unseen_children(MapNode& root) {
  drop_children_below(root, root.size / kShownShareDivisor);
}

Json to_json(const MapNode& node) {
  Json children = nullptr;
  if (node.children) {
    children = Json::array();
    for (const MapNode& child : *node.children) children.push_back(to_json(child));
  }
  return Json{{"name", escape_path(node.name)},
              {"kind", kind_text(node.kind)},
              {"size", node.size},
              {"apparent_size", node.apparent_size},
              {"files", node.files},
              {"folders", node.folders},
              {"children", std::move(children)}};
}

}  // namespace brivantor

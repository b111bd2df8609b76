#include "commands/clamav_scanner/clamav_selection.h"

#include <algorithm>
#include <optional>

#include "core/text.h"
#include "fs/folder_walk.h"
#include "platform/platform.h"

namespace brivantor {
namespace {

// Appends the regular files met by the walk until `files` holds `max_files`.
void collect(const std::string& root, const WalkOptions& options, bool smart_only,
             std::uint32_t max_files, std::vector<SelectedFile>& files) {
  if (files.size() >= max_files) return;
  walk_tree(root, options, [&](const WalkEntry& item) {
    if (item.entry.kind == platform::EntryKind::File &&
        (!smart_only || has_smart_extension(item.entry.name))) {
      files.push_back({item.path, item.entry.size});
      if (files.size() >= max_files) return WalkControl::Stop;
    }
    return WalkControl::Continue;
  });
}

WalkOptions walk_options(int depth) { return WalkOptions{.max_depth = depth}; }

}  // namespace

SelectionMode selection_mode(const SelectionRequest& request) {
  if (request.smart) {
    return is_drive_root(request.root) ? SelectionMode::SmartDrive : SelectionMode::SmartFolders;
  }
  return request.recursive ? SelectionMode::Recursive : SelectionMode::TopLevel;
}

bool is_drive_root(const std::string& root) {
  if (root == platform::system_drive()) return true;
  return root.size() < 4 && root.find(':') != std::string::npos;
}

bool has_smart_extension(std::string_view file_name) {
  const auto extension = text::extension_of(file_name);
  if (!extension) return false;
  // Every smart extension is ASCII, and no character outside ASCII lower-cases into one of
  // their letters, so an ASCII comparison decides the Unicode one.
  return std::any_of(kSmartExtensions.begin(), kSmartExtensions.end(), [&](std::string_view smart) {
    return text::equal_ignoring_ascii_case(smart, *extension);
  });
}

Expected<std::vector<SelectedFile>> select_files(const SelectionRequest& request) {
  std::vector<SelectedFile> files;
  switch (selection_mode(request)) {
    case SelectionMode::SmartDrive:
      collect(request.root, walk_options(kFullWalkDepth), true, request.max_files, files);
      break;
    case SelectionMode::SmartFolders:
      for (const auto folder : kSmartFolders) {
        const std::string path = join_path(request.root, std::string(folder));
        collect(path, walk_options(kSmartFolderDepth), true, request.max_files, files);
      }
      break;
    case SelectionMode::Recursive:
      collect(request.root, walk_options(kFullWalkDepth), false, request.max_files, files);
      break;
    case SelectionMode::TopLevel: {
      // The walk says why it could not read the folder, so nothing looks at it twice.
      std::optional<std::string> unreadable;
      WalkOptions options = walk_options(1);
      options.skipped = [&](const Skipped& skipped) {
        if (skipped.depth == 0) unreadable = std::string(skipped.error);
      };
      collect(request.root, options, false, request.max_files, files);
      if (unreadable) {
        return Expected<std::vector<SelectedFile>>::failure("Erreur lecture répertoire: " +
                                                            *unreadable);
      }
      break;
    }
  }
  return files;
}

}  // namespace brivantor

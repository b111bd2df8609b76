#include "commands/clamav_scanner/clamav_selection.h"

#include <algorithm>
#include <optional>

#include "commands/keep/keep_list.h"
#include "core/text.h"
#include "fs/walk_builder.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"

namespace brivantor {
namespace {

// Appends the regular files met by the walk until the selection holds `max_files`, counting the
// folders the depth bound keeps the walk out of.
void collect(const std::string& root, const WalkOptions& options, bool smart_only,
             std::uint32_t max_files, Selection& selection) {
  auto& files = selection.files;
  if (files.size() >= max_files) return;
  WalkOptions counted = options;
  counted.skipped = [&](const Skipped& skipped) {
    // A smart folder that is not there is no folder left unread.
    if (skipped.reason == SkipReason::Unreadable &&
        (skipped.depth > 0 || platform::entry_metadata(skipped.path)))
      ++selection.unreadable;
    if (options.skipped) options.skipped(skipped);
  };
  WalkBuilder(root, std::move(counted)).build().run([&](const WalkEntry& item) {
    if (item.entry.kind == platform::EntryKind::Folder && item.depth >= options.max_depth) {
      ++selection.folders_too_deep;
    }
    if (item.entry.kind == platform::EntryKind::File &&
        (!smart_only || has_smart_extension(item.entry.name))) {
      files.push_back({item.path, item.entry.size});
      if (files.size() >= max_files) return WalkControl::Stop;
    }
    return WalkControl::Continue;
  });
}

WalkOptions walk_options(int depth, const SelectionRequest& request,
                         const std::shared_ptr<const KeepRules>& keep) {
  return WalkOptions{.max_depth = request.all_levels ? kAllLevelsDepth : depth, .keep = keep};
}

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

Expected<Selection> select_files(const SelectionRequest& request) {
  Selection selection;
  const std::uint32_t most = request.max_files;
  const auto keep = keep_rules();
  switch (selection_mode(request)) {
    case SelectionMode::SmartDrive:
      collect(request.root, walk_options(kFullWalkDepth, request, keep), true, most, selection);
      break;
    case SelectionMode::SmartFolders:
      for (const auto folder : kSmartFolders) {
        const std::string path = join_path(request.root, std::string(folder));
        collect(path, walk_options(kSmartFolderDepth, request, keep), true, most, selection);
      }
      break;
    case SelectionMode::Recursive:
      collect(request.root, walk_options(kFullWalkDepth, request, keep), false, most, selection);
      break;
    case SelectionMode::TopLevel: {
      // The walk says why it could not read the folder, so nothing looks at it twice.
      std::optional<std::string> unreadable;
      WalkOptions options{.max_depth = 1, .keep = keep};
      options.skipped = [&](const Skipped& skipped) {
        if (skipped.depth == 0 && skipped.reason != SkipReason::Kept)
          unreadable = std::string(skipped.error);
      };
      collect(request.root, options, false, most, selection);
      if (unreadable) {
        return Expected<Selection>::failure("Erreur lecture répertoire: " + *unreadable);
      }
      selection.folders_too_deep = 0;
      break;
    }
  }
  return selection;
}

}  // namespace brivantor

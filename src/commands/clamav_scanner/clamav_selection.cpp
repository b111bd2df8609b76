#include "commands/clamav_scanner/clamav_selection.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "commands/keep/keep_list.h"
#include "core/text.h"
#include "fs/walk_builder.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"

namespace brivantor {
namespace {

// Enough for the longest opening a program is known by ("\x7f" "ELF").
constexpr std::size_t kHeadBytes = 4;

bool wanted(const WalkEntry& item, bool smart_only, const SmartChoice& choice) {
  if (!smart_only) return true;
  if (has_smart_extension(item.entry.name, choice)) return true;
  if (!choice.programs_by_first_bytes || item.entry.size < 2) return false;
  char head[kHeadBytes];
  const auto got = item.folder.read_start(item.entry.name, head, sizeof head);
  return got && starts_like_program(std::string_view(head, *got));
}

// Appends the regular files met by the walk until the selection holds `max_files`, counting the
// folders the depth bound keeps the walk out of; one more file met past the bound marks the
// selection as stopped there.
void collect(const std::string& root, const WalkOptions& options, bool smart_only,
             const SmartChoice& choice, std::uint32_t max_files, Selection& selection) {
  auto& files = selection.files;
  if (selection.stopped_at_bound) return;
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
    if (item.entry.kind == platform::EntryKind::File && wanted(item, smart_only, choice)) {
      if (files.size() >= max_files) {
        selection.stopped_at_bound = true;
        return WalkControl::Stop;
      }
      files.push_back({item.path, item.entry.size});
    }
    return WalkControl::Continue;
  });
}

WalkOptions walk_options(int depth, const SelectionRequest& request,
                         const std::shared_ptr<const KeepRules>& keep) {
  return WalkOptions{.max_depth = request.all_levels ? kAllLevelsDepth : depth, .keep = keep};
}

// Why the root cannot be scanned, when it cannot: not there, not a folder, not listable, or kept.
std::optional<std::string> root_problem(const std::string& root,
                                        const std::shared_ptr<const KeepRules>& keep) {
  std::optional<std::string> problem;
  WalkOptions options{.max_depth = 1, .keep = keep};
  options.skipped = [&](const Skipped& skipped) {
    if (skipped.depth != 0) return;
    if (skipped.reason == SkipReason::Kept) {
      problem = std::string(kKeptPathError);
    } else if (skipped.reason == SkipReason::Unreadable) {
      problem = "Erreur lecture répertoire: " + std::string(skipped.error);
    }
  };
  // The first entry proves the folder lists; nothing more is read.
  WalkBuilder(root, std::move(options)).build().run([](const WalkEntry&) {
    return WalkControl::Stop;
  });
  return problem;
}

}  // namespace

const SmartChoice& this_system_smart_choice() {
#ifdef _WIN32
  return kWindowsSmartChoice;
#else
  return kLinuxSmartChoice;
#endif
}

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

bool has_smart_extension(std::string_view file_name, const SmartChoice& choice) {
  const auto extension = text::extension_of(file_name);
  if (!extension) return false;
  // Every smart extension is ASCII, and no character outside ASCII lower-cases into one of
  // their letters, so an ASCII comparison decides the Unicode one.
  return std::any_of(
      choice.extensions.begin(), choice.extensions.end(),
      [&](std::string_view smart) { return text::equal_ignoring_ascii_case(smart, *extension); });
}

bool starts_like_program(std::string_view head) {
  return head.starts_with(
             "\x7f"
             "ELF") ||
         head.starts_with("#!");
}

Expected<Selection> select_files(const SelectionRequest& request) {
  Selection selection;
  const std::uint32_t most = request.max_files;
  const auto keep = keep_rules();
  const SmartChoice& choice =
      request.smart_choice != nullptr ? *request.smart_choice : this_system_smart_choice();
  if (const auto problem = root_problem(request.root, keep)) {
    return Expected<Selection>::failure(*problem);
  }
  switch (selection_mode(request)) {
    case SelectionMode::SmartDrive:
      collect(request.root, walk_options(kFullWalkDepth, request, keep), true, choice, most,
              selection);
      break;
    case SelectionMode::SmartFolders:
      for (const auto folder : choice.folders) {
        const std::string path = join_path(request.root, std::string(folder));
        collect(path, walk_options(kSmartFolderDepth, request, keep), true, choice, most,
                selection);
      }
      break;
    case SelectionMode::Recursive:
      collect(request.root, walk_options(kFullWalkDepth, request, keep), false, choice, most,
              selection);
      break;
    case SelectionMode::TopLevel:
      collect(request.root, WalkOptions{.max_depth = 1, .keep = keep}, false, choice, most,
              selection);
      selection.folders_too_deep = 0;
      break;
  }
  return selection;
}

}  // namespace brivantor

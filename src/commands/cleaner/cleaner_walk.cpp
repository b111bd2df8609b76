#include "commands/cleaner/cleaner_walk.h"

#include <chrono>
#include <optional>
#include <vector>

#include "commands/cleaner/cleanable_records.h"
#include "commands/cleaner/cleaner_folders.h"
#include "fs/walk_builder.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"

namespace brivantor::cleaning {
namespace {

bool selected(Selection selection, const std::string& text, const std::string& raw_name,
              bool in_database_folder, const std::string& home) {
  // Every-file selections never look at the name, so it is not checked for them.
  const std::string_view name =
      selection == Selection::EveryFile ? std::string_view{} : name_text(raw_name);
  return selects(selection, text, name, in_database_folder, home);
}

// How old a file of the shared Linux temp folder must be, by both its access and modification
// times, before it counts as left behind: people keep clones, builds and downloads there.
constexpr std::int64_t kTempFileAgeSeconds = 24 * 60 * 60;

// What the tree's place on the machine adds to the selection's own rules.
struct Guards {
  bool own_files_only = false;
  std::optional<std::int64_t> untouched_before;  // seconds since the epoch

  bool admit(const platform::FolderEntry& entry) const {
    if (own_files_only && !entry.owned_by_user) return false;
    return !untouched_before || (entry.modified_seconds < *untouched_before &&
                                 entry.accessed_seconds < *untouched_before);
  }
};

Guards guards_for(const std::string& root) {
  Guards guards;
  if (const auto folder = platform::Folder::open(root))
    guards.own_files_only = folder->shared_by_all();
  const auto shared_temp = shared_temp_folder();
  if (shared_temp && platform::resolved_start_folder(*shared_temp) == root) {
    guards.own_files_only = true;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    guards.untouched_before =
        std::chrono::duration_cast<std::chrono::seconds>(now).count() - kTempFileAgeSeconds;
  }
  return guards;
}

std::string home_text() {
  const auto home = platform::home_folder();
  return home ? path_text(*home) : std::string();
}

}  // namespace

bool folder_holds_database(const std::string& folder_path) {
  // Most folders have no CURRENT file: one metadata read settles them.
  const auto current =
      platform::entry_metadata(join_path(folder_path, std::string(kDatabaseCurrentName)));
  if (!current || current->kind == platform::EntryKind::Folder) return false;
  const auto folder = platform::Folder::open(folder_path);
  if (!folder) return false;
  std::vector<std::string> names;
  folder->list(platform::ListDetail::FileMetadata, [&](const platform::FolderEntry& entry) {
    if (entry.kind != platform::EntryKind::Folder) names.push_back(entry.name);
    return true;
  });
  return names_mark_database(names);
}

Json cleanable_file_json(std::string path_text, std::uint64_t size, std::string_view category,
                         std::string_view cleaner, std::int64_t modified_seconds,
                         std::uint32_t modified_nanoseconds) {
  // Built field by field into a reserved object: the scan makes one per file.
  Json record = Json::object();
  auto& fields = record.get_ref<Json::object_t&>();
  fields.reserve(5);
  fields.emplace_back("path", std::move(path_text));
  fields.emplace_back("size", size);
  fields.emplace_back("category", category);
  fields.emplace_back("modified", rfc3339_utc(modified_seconds, modified_nanoseconds));
  fields.emplace_back("cleaner", cleaner);
  return record;
}

void for_each_selected(const std::string& start, const SelectionWalk& walk,
                       const std::function<void(SelectedEntry&)>& visit) {
  // Resolved here as well as by the walk, so that the guards and the database mark judge the
  // folder that is walked.
  const std::string root = platform::resolved_start_folder(start);
  const Guards guards = guards_for(root);
  const std::string home = home_text();
  // Whether each folder being listed is a database folder, the root first.
  std::vector<char> marks{static_cast<char>(folder_holds_database(root))};
  const auto skipped = [&walk](const Skipped& skipped) {
    if (skipped.reason == SkipReason::Kept && walk.kept != nullptr) ++*walk.kept;
    if (skipped.reason == SkipReason::Unreadable && walk.unreadable != nullptr) ++*walk.unreadable;
  };
  const auto leave_folder = [&](const WalkEntry& folder, bool listed) {
    marks.pop_back();
    if (walk.leave_folder && guards.admit(folder.entry)) walk.leave_folder(folder, listed);
  };
  const SequentialWalk tree =
      WalkBuilder(root)
          .max_depth(kEveryLevel)
          // Guarded trees judge folders too, before removing one the clean emptied.
          .detail(guards.own_files_only ? platform::ListDetail::Everything
                                        : platform::ListDetail::NotFolders)
          .list_before_visiting(walk.removes)
          .same_file_system(true)
          .leave_folder(leave_folder)
          .skipped(skipped)
          .keep(walk.keep)
          .build();
  tree.run([&](const WalkEntry& item) {
    switch (item.entry.kind) {
      case platform::EntryKind::Folder:
        marks.push_back(static_cast<char>(folder_holds_database(item.path)));
        return WalkControl::Continue;
      case platform::EntryKind::Other:  // FIFOs, sockets and devices are never picked
        return WalkControl::Continue;
      case platform::EntryKind::Link:  // judged as itself: its own size and time
      case platform::EntryKind::File:
        break;
    }
    if (!guards.admit(item.entry)) return WalkControl::Continue;
    std::string text = path_text(item.path);
    if (selected(walk.selection, text, item.entry.name, marks.back(), home)) {
      SelectedEntry picked{item, std::move(text)};
      visit(picked);
    }
    return WalkControl::Continue;
  });
}

void scan_directory(const std::string& root, Selection selection, std::string_view category,
                    ScanTally& tally, std::shared_ptr<const KeepRules> keep) {
  const SelectionWalk walk{.selection = selection,
                           .keep = std::move(keep),
                           .kept = &tally.kept,
                           .unreadable = &tally.unreadable};
  for_each_selected(root, walk, [&](SelectedEntry& selected) {
    const platform::FolderEntry& entry = selected.item.entry;
    ++tally.files;
    tally.bytes += entry.size;
    if (tally.identities != nullptr && tally.identities->insert(entry.identity)) {
      ++tally.unique_files;
      tally.unique_bytes += entry.size;
    }
    tally.records->add(selected.text, entry.size, category, category, entry.modified_seconds,
                       entry.modified_nanoseconds);
  });
}

void clean_directory(const std::string& root, const CleanOptions& options,
                     const platform::OpenFiles& in_use, CleanTally& tally) {
  SelectionWalk walk{.selection = options.selection, .removes = true, .keep = options.keep};
  if (options.remove_emptied_folders) {
    // Refused by the system while the folder still holds anything.
    walk.leave_folder = [](const WalkEntry& folder, bool listed) {
      if (listed) folder.folder.remove_empty_child(folder.entry.name);
    };
  }
  for_each_selected(root, walk, [&](SelectedEntry& selected) {
    const platform::FolderEntry& entry = selected.item.entry;
    if (entry.kind == platform::EntryKind::File && in_use.contains(entry.identity)) return;
    // A link goes as a link, and the folder is the one that was listed.
    if (!selected.item.folder.remove_entry(entry.name)) return;
    ++tally.files;
    tally.bytes += entry.size;
  });
}

}  // namespace brivantor::cleaning

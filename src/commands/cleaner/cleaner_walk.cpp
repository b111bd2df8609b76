#include "commands/cleaner/cleaner_walk.h"

#include <climits>
#include <vector>

#include "commands/walk/folder_walk.h"
#include "platform/platform.h"

namespace brivantor::cleaning {
namespace {

bool selected(Selection selection, const std::string& text, const std::string& raw_name,
              bool in_database_folder, const std::string& home) {
  // Every-file selections never look at the name, so it is not checked for them.
  const std::string_view name =
      selection == Selection::EveryFile ? std::string_view{} : name_text(raw_name);
  return selects(selection, text, name, in_database_folder, home);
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
                         std::int64_t modified_seconds, std::uint32_t modified_nanoseconds) {
  // Built field by field into a reserved object: the scan makes one per file.
  Json record = Json::object();
  auto& fields = record.get_ref<Json::object_t&>();
  fields.reserve(4);
  fields.emplace_back("path", std::move(path_text));
  fields.emplace_back("size", size);
  fields.emplace_back("category", category);
  fields.emplace_back("modified", rfc3339_utc(modified_seconds, modified_nanoseconds));
  return record;
}

void scan_directory(const std::string& root, Selection selection, std::string_view category,
                    ScanTally& tally) {
  // marks[d] tells whether the folder whose entries sit at depth d + 1 is a database folder.
  const std::string home = home_text();
  std::vector<char> marks{static_cast<char>(folder_holds_database(root))};
  int folder_depth = 0;
  WalkOptions options{.max_depth = INT_MAX,
                      .detail = platform::ListDetail::FileMetadata,
                      .enter_folder = [&](const std::string& folder_path) {
                        marks.resize(static_cast<std::size_t>(folder_depth) + 1);
                        marks[static_cast<std::size_t>(folder_depth)] =
                            static_cast<char>(folder_holds_database(folder_path));
                        return true;
                      }};
  walk_tree(root, options, [&](const WalkEntry& item) {
    const platform::FolderEntry* entry = &item.entry;
    std::optional<platform::FolderEntry> link;
    switch (entry->kind) {
      case platform::EntryKind::Folder:
        folder_depth = item.depth;
        return WalkControl::Continue;
      case platform::EntryKind::Other:
        return WalkControl::Continue;
      case platform::EntryKind::Link:
        // A link is judged as itself: its own size and time, never its target's.
        link = platform::entry_metadata(item.path);
        if (!link) return WalkControl::Continue;
        entry = &*link;
        break;
      case platform::EntryKind::File:
        break;
    }
    std::string text = path_text(item.path);
    if (!selected(selection, text, entry->name, marks[static_cast<std::size_t>(item.depth) - 1],
                  home)) {
      return WalkControl::Continue;
    }
    ++tally.files;
    tally.bytes += entry->size;
    tally.records->push_back(cleanable_file_json(std::move(text), entry->size, category,
                                                 entry->modified_seconds,
                                                 entry->modified_nanoseconds));
    return WalkControl::Continue;
  });
}

void clean_directory(const std::string& root, const CleanOptions& options,
                     const platform::OpenFiles& in_use, platform::SweepTally& tally) {
  const std::string home = home_text();
  platform::SweepRules rules;
  rules.mark_folder = folder_holds_database;
  rules.select = [&](const std::string& path, const platform::FolderEntry& entry, bool marked) {
    return selected(options.selection, path_text(path), entry.name, marked, home);
  };
  rules.remove_emptied_folders = options.remove_emptied_folders;
  platform::sweep_tree(root, rules, in_use, tally);
}

}  // namespace brivantor::cleaning

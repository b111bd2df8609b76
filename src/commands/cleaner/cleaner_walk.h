#pragma once

// The two walks of the cleaning categories over one folder tree: measuring what a selection picks
// and deleting it. Both go down without a depth limit, never follow a link, skip what cannot be
// read (reporting it), and judge files and links alike (FIFOs, sockets and devices are never
// picked).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commands/cleaner/cleaner_engine.h"
#include "commands/cleaner/cleaner_rules.h"
#include "core/json.h"
#include "fs/folder_walk.h"
#include "fs/keep_rules.h"
#include "platform/files.h"

namespace brivantor::cleaning {

class CleanableRecords;

struct ScanTally {
  std::uint32_t files = 0;
  std::uint64_t bytes = 0;
  // CleanableFile records are appended here in walk order: the answer's own list, so that the
  // records of a large scan are never held twice.
  CleanableRecords* records = nullptr;
  std::uint32_t kept = 0;  // entries left aside because the person keeps them
  // Folders that could not be opened or listed and entries whose metadata could not be read: the
  // files in them were not looked at.
  std::uint32_t unreadable = 0;
  // Every file listed, by identity, for the answer's figures of each file once.
  IdentitySet* identities = nullptr;
  std::uint32_t unique_files = 0;
  std::uint64_t unique_bytes = 0;
};

// Whether the folder holds a database's CURRENT and MANIFEST-* files.
bool folder_holds_database(const std::string& folder_path);

Json cleanable_file_json(std::string path_text, std::uint64_t size, std::string_view category,
                         std::string_view cleaner, std::int64_t modified_seconds,
                         std::uint32_t modified_nanoseconds);

// A file or link that the category's selection picks, as one of the two walks meets it.
struct SelectedEntry {
  const WalkEntry& item;  // `item.folder` is the folder that lists it
  std::string text;       // the path as UTF-8 text
};

struct SelectionWalk {
  Selection selection = Selection::Filtered;
  // The visitor removes what it is handed, so each folder's listing is read before anything goes.
  bool removes = false;
  // Called after the entries of every folder below the root, as the walk leaves it.
  std::function<void(const WalkEntry& folder, bool listed)> leave_folder = {};
  // What the person keeps is never selected; each entry left aside adds one to `kept`.
  std::shared_ptr<const KeepRules> keep = {};
  std::uint32_t* kept = nullptr;
  // Each folder or entry that could not be read adds one.
  std::uint32_t* unreadable = nullptr;
};

// Hands every entry of the tree that the selection picks to `visit`, in walk order. The scan and
// the clean are two visitors of this one walk, so a clean deletes exactly what a scan lists.
void for_each_selected(const std::string& root, const SelectionWalk& walk,
                       const std::function<void(SelectedEntry&)>& visit);

// Adds every file of the tree that `selection` picks to `tally`, recorded under `category`.
void scan_directory(const std::string& root, Selection selection, std::string_view category,
                    ScanTally& tally, std::shared_ptr<const KeepRules> keep = {});

struct CleanOptions {
  Selection selection = Selection::Filtered;
  bool remove_emptied_folders = false;
  std::shared_ptr<const KeepRules> keep = {};
};

struct CleanTally {
  std::uint32_t files = 0;
  std::uint64_t bytes = 0;
};

// Deletes every file of the tree that the selection picks, except files held open, adding each
// deletion to `tally` with the size the listing gave. The root folder stays.
void clean_directory(const std::string& root, const CleanOptions& options,
                     const platform::OpenFiles& in_use, CleanTally& tally);

}  // namespace brivantor::cleaning

#include "commands/junk_detector/junk_detector.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "commands/junk_detector/junk_rules.h"
#include "commands/keep/keep_list.h"
#include "core/event_names.h"
#include "fs/walk_builder.h"
#include "platform/files.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"

namespace brivantor {
namespace {

using junk::Pass;

struct CategoryTotal {
  std::string_view name;
  std::uint32_t count = 0;
  std::uint64_t total_size = 0;
};

// What one search gathers across all of its passes.
class JunkSearch {
 public:
  explicit JunkSearch(EventSink& window) : window_(window), keep_(keep_rules()) {}

  void scan_junk_directory(const std::string& folder, Pass pass) {
    walk(folder, junk::kPassMaxLevel, pass);
  }
  void scan_root_for_junk(const std::string& root) { walk(root, junk::kRootMaxLevel, Pass::Root); }

  std::uint64_t unreadable() const { return unreadable_; }

  Json result() && {
    Json categories = Json::array();
    for (const CategoryTotal& total : totals_) {
      categories.push_back(
          Json{{"name", total.name}, {"count", total.count}, {"total_size", total.total_size}});
    }
    return Json{{"total_junk_size", total_size_},
                {"junk_files", std::move(files_)},
                {"categories", std::move(categories)}};
  }

 private:
  bool over_junk_cap() const { return files_.size() > junk::kJunkCap; }

  void walk(const std::string& start, int max_level, Pass pass) {
    if (over_junk_cap()) return;
    const SequentialWalk walk =
        WalkBuilder(start)
            .max_depth(depth_through_level(max_level))
            .detail(platform::ListDetail::FileMetadata)
            .keep(keep_)
            .skipped([&](const Skipped& skipped) {
              // A pass folder that is not there is no folder
              // left unread.
              if (skipped.reason == SkipReason::Unreadable &&
                  (skipped.depth > 0 || platform::entry_metadata(skipped.path)))
                ++unreadable_;
            })
            .build();
    walk.run([&](const WalkEntry& item) {
      count_entry();
      // Links are never followed nor judged; FIFOs, sockets and devices are not files.
      if (item.entry.kind == platform::EntryKind::File) judge(item, pass);
      if (item.entry.kind == platform::EntryKind::Folder &&
          (entries_ >= junk::kDescentBound || over_junk_cap())) {
        return WalkControl::Skip;
      }
      return WalkControl::Continue;
    });
  }

  void count_entry() {
    ++entries_;
    if (entries_ % junk::kProgressInterval == 0) {
      emit(window_, events::kJunkScanProgress,
           Json{{"filesScanned", entries_}, {"junkFound", files_.size()}});
    }
  }

  void judge(const WalkEntry& item, Pass pass) {
    const std::string path = escape_path(item.path);
    const std::string name = utf8_lossy(item.entry.name);
    const junk::Matches matches = junk::matching_rules(pass, path, name);
    for (std::size_t i = 0; i < matches.count; ++i) add(path, item.entry.size, *matches.rules[i]);
  }

  void add(const std::string& path, std::uint64_t size, const junk::Rule& rule) {
    files_.push_back(Json{{"path", path},
                          {"size", size},
                          {"category", rule.category},
                          {"description", rule.description},
                          {"safe_to_delete", rule.safe_to_delete}});
    total_size_ += size;
    CategoryTotal* total = nullptr;
    for (CategoryTotal& known : totals_) {
      if (known.name == rule.category) total = &known;
    }
    if (total == nullptr) total = &totals_.emplace_back(CategoryTotal{rule.category});
    ++total->count;
    total->total_size += size;
  }

  EventSink& window_;
  std::shared_ptr<const KeepRules> keep_;
  std::uint64_t entries_ = 0;
  std::uint64_t total_size_ = 0;
  std::uint64_t unreadable_ = 0;  // folders and entries that could not be read
  Json files_ = Json::array();
  std::vector<CategoryTotal> totals_;
};

std::vector<std::string> start_folders(const std::string& root, const auto& table) {
  std::vector<std::string> folders;
  for (std::string_view folder : table) {
    auto path = folder == junk::kSystemLogFolder ? platform::system_log_folder()
                                                 : junk::pass_folder(root, folder);
    if (path) folders.push_back(std::move(*path));
  }
  return folders;
}

}  // namespace

JunkPlaces junk_places(const std::string& root, std::optional<std::string> trash_folder) {
  return JunkPlaces{start_folders(root, junk::kCacheFolders),
                    start_folders(root, junk::kLogFolders), root, std::move(trash_folder)};
}

std::optional<std::string> trash_files_folder() { return platform::recycle_bin_folder(); }

Json scan_for_junk(const JunkPlaces& places, EventSink& window, std::uint64_t* unreadable) {
  JunkSearch search(window);
  for (const std::string& folder : places.cache_folders) {
    search.scan_junk_directory(folder, Pass::Cache);
  }
  for (const std::string& folder : places.log_folders) {
    search.scan_junk_directory(folder, Pass::Logs);
  }
  if (!places.root.empty()) search.scan_root_for_junk(places.root);
  if (places.trash_folder) search.scan_junk_directory(*places.trash_folder, Pass::Trash);
  if (unreadable != nullptr) *unreadable += search.unreadable();
  return std::move(search).result();
}

}  // namespace brivantor

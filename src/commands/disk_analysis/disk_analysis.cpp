#include "commands/disk_analysis/disk_analysis.h"

#include <memory>

#include "commands/analyzer/analyzer.h"
#include "core/event_names.h"
#include "fs/walk_builder.h"

namespace brivantor {
namespace {

struct OpenFolder {
  std::string path;
  FolderStats tally;
};

// A folder's own totals are complete when the walk leaves it, so the folders being listed are
// kept on a stack, one per level.
class TreeAnalysis {
 public:
  TreeAnalysis(const std::string& root, const AnalysisBounds& bounds, EventSink& window)
      : bounds_(bounds), window_(window) {
    open_.push_back(OpenFolder{root, {}});
  }

  WalkControl visit(const WalkEntry& item) {
    FolderStats& parent = open_.back().tally;
    const platform::FolderEntry& entry = item.entry;

    ++result_.entry_count;
    if (result_.entry_count % bounds_.progress_interval == 0) {
      emit(window_, events::kDiskAnalysisProgress, Json{{"filesScanned", result_.entry_count}});
    }
    if (is_hidden_name(entry.name)) {
      ++result_.hidden_count;
      result_.hidden_size += listed_size(entry);
    }
    switch (entry.kind) {
      case platform::EntryKind::Folder:
        if (result_.entry_count >= bounds_.descent_bound) return WalkControl::Skip;
        ++parent.subfolder_count;
        if (item.depth > bounds_.deepest_listed_level) return WalkControl::Skip;
        open_.push_back(OpenFolder{item.path, {}});
        break;
      case platform::EntryKind::File:
        ++parent.file_count;
        parent.size += entry.size;
        if (auto extension = file_extension(entry.name)) {
          result_.file_types.add(*extension, entry.size);
        }
        break;
      case platform::EntryKind::Link:
      case platform::EntryKind::Other:
        break;
    }
    return WalkControl::Continue;
  }

  void leave_folder() { close_innermost(); }
  void unreadable() { ++result_.unreadable; }

  FolderTreeAnalysis finish() {
    while (!open_.empty()) close_innermost();
    return std::move(result_);
  }

 private:
  void close_innermost() {
    OpenFolder& folder = open_.back();
    if (folder.tally.size > bounds_.large_folder_bytes) {
      folder.tally.path = escape_path(folder.path);
      keep_largest_folder(result_.largest_folders, std::move(folder.tally),
                          bounds_.largest_folders_length);
    }
    open_.pop_back();
  }

  const AnalysisBounds& bounds_;
  EventSink& window_;
  std::vector<OpenFolder> open_;  // the folders being listed, the root first
  FolderTreeAnalysis result_;
};

}  // namespace

FolderTreeAnalysis analyze_folder_tree(const std::string& root, const AnalysisBounds& bounds,
                                       EventSink& window) {
  TreeAnalysis analysis(root, bounds, window);
  WalkBuilder(root)
      .max_depth(depth_through_level(bounds.deepest_listed_level))
      .detail(platform::ListDetail::FileMetadata)
      .leave_folder([&](const WalkEntry&, bool) { analysis.leave_folder(); })
      .skipped([&](const Skipped& skipped) {
        if (skipped.reason == SkipReason::Unreadable) analysis.unreadable();
      })
      .build()
      .run([&](const WalkEntry& item) { return analysis.visit(item); });
  return analysis.finish();
}

Answer analyze_disk_advanced(const std::string& root, EventSink& window) {
  const auto disk = disk_information_query(root);
  if (!disk) return Answer::fail(disk);

  FolderTreeAnalysis tree = analyze_folder_tree(root, AnalysisBounds{}, window);

  auto analysis = std::make_shared<DiskAnalysis>();
  analysis->total_space = disk->total;
  analysis->used_space = disk->used;
  analysis->free_space = disk->free;
  analysis->usage_percentage =
      static_cast<double>(disk->used) / static_cast<double>(disk->total) * 100.0;
  analysis->file_type_distribution = std::move(tree.file_types);
  analysis->largest_folders = std::move(tree.largest_folders);
  analysis->hidden_files_count = tree.hidden_count;
  analysis->hidden_files_size = tree.hidden_size;
  return Answer::ok_text(
      [analysis = std::shared_ptr<const DiskAnalysis>(std::move(analysis))](const TextSink& sink) {
        JsonOut out(sink);
        write_json(*analysis, out);
      });
}

}  // namespace brivantor

// Every walker of the program over one hostile tree: a linked folder, a linked file, a FIFO, the
// kernel's folder names under a fake system root, a folder that may be listed but not searched
// (r--) and one that may not even be opened (---), and a bind mount of a folder of the same disk
// (when run as root, who alone may make one). Each walker must take the same regular files, say
// that it could not read the two folders, and the walks must say why they left out what they left
// out. Root reads everything, so run as root the walkers run as another user; the fixture is made
// before, as root, and readable to that user.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "commands/analyzer/analyzer.h"
#include "commands/analyzer/large_files.h"
#include "commands/clamav_scanner/clamav_selection.h"
#include "commands/cleaner/cleanable_records.h"
#include "commands/cleaner/cleaner_engine.h"
#include "commands/cleaner/cleaner_walk.h"
#include "commands/disk_analysis/disk_analysis.h"
#include "commands/disk_map/map_walk.h"
#include "commands/duplicates/duplicate_walk.h"
#include "commands/junk_detector/junk_detector.h"
#include "commands/malware_detector/malware_detector.h"
#include "fs/walk_builder.h"
#include "platform/linux/stat_entry.h"
#include "platform/linux/test_hooks.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

constexpr std::uint64_t kBig = 150'000'000;  // large to the large-file search, sparse on disk
constexpr uid_t kNobody = 65534;
// The folders no walker can read: the first opens but cannot be listed, the second cannot be
// opened.
const char* const kUnreadable[] = {"locked", "sealed"};
constexpr std::uint64_t kUnreadableCount = std::size(kUnreadable);

// Run as root, the calling process acts as nobody while it lives. setresuid goes through the C
// library, which changes every thread of the process, the walks' pools included; the saved user
// stays root, so that root comes back at the end.
class AsAnotherUser {
 public:
  AsAnotherUser() {
    if (geteuid() != 0) return;
    // The program never changes its user and keeps the first answer it reads; it must be root's.
    platform::linux_side::effective_user();
    if (setresgid(-1, kNobody, -1) != 0) return;
    if (setresuid(-1, kNobody, -1) != 0) {
      setresgid(-1, 0, -1);
      return;
    }
    dropped_ = true;
  }
  ~AsAnotherUser() {
    if (!dropped_) return;
    EXPECT_EQ(setresuid(-1, 0, -1), 0);
    EXPECT_EQ(setresgid(-1, 0, -1), 0);
  }
  AsAnotherUser(const AsAnotherUser&) = delete;
  AsAnotherUser& operator=(const AsAnotherUser&) = delete;
  // False when the test runs as root and could not leave it: the unreadable rows cannot hold.
  bool holds() const { return dropped_ || geteuid() != 0; }

 private:
  bool dropped_ = false;
};

// A bind mount that goes before the folders it joins.
class BindMount {
 public:
  BindMount(const fs::path& from, const fs::path& to) : to_(to) {
    mounted_ = mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  ~BindMount() {
    if (mounted_) umount2(to_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path to_;
  bool mounted_ = false;
};

class WalkContract : public ::testing::Test {
 public:
  void SetUp() override {
    root.sparse("files/keep.tmp", kBig);
    root.sparse("files/deeper/also.tmp", kBig);
    outside.sparse("secret.tmp", kBig);
    fs::create_directory_symlink(outside.path(), root.path() / "linked");
    fs::create_symlink(root.path() / "files/keep.tmp", root.path() / "link.tmp");
    ASSERT_EQ(mkfifo((root.path() / "pipe.tmp").c_str(), 0600), 0);
    for (const char* kernel : {"proc", "sys", "dev", "run"})
      root.sparse(std::string(kernel) + "/inside.tmp", kBig);
    platform::linux_side::set_system_root(root.str());
    for (const char* folder : kUnreadable) root.sparse(std::string(folder) + "/hidden.tmp", kBig);
    fs::permissions(root.path() / "locked",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(root.path() / "sealed", fs::perms::none);
    elsewhere.sparse("mounted.tmp", kBig);
    root.folder("bound");
    bound.emplace(elsewhere.path(), root.path() / "bound");
    if (!bound->mounted()) root.sparse("bound/plain.tmp", kBig);
    // Made by mkdtemp for their owner alone; the other user must reach them.
    for (const TempFolder* folder : {&outside, &elsewhere, &root}) {
      fs::permissions(folder->path(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
    }
  }
  void TearDown() override {
    platform::linux_side::set_system_root("");
    bound.reset();
  }

  // The regular files a walker must take, relative to the root.
  std::set<std::string> expected(bool stays_on_file_system) const {
    std::set<std::string> files{"files/keep.tmp", "files/deeper/also.tmp"};
    if (!bound->mounted()) {
      files.insert("bound/plain.tmp");
    } else if (!stays_on_file_system) {
      files.insert("bound/mounted.tmp");
    }
    return files;
  }

  std::string relative(const std::string& path) const { return path.substr(root.str().size() + 1); }

  TempFolder outside;
  TempFolder elsewhere;
  TempFolder root;
  std::optional<BindMount> bound;  // declared last: unmounted before the folders go
};

using Taken = std::set<std::string>;

void collect_map_files(const MapNode& node, const std::string& prefix, Taken& taken) {
  if (!node.children) return;
  for (const MapNode& child : *node.children) {
    const std::string path = prefix.empty() ? child.name : prefix + "/" + child.name;
    if (child.kind == MapKind::File) taken.insert(path);
    collect_map_files(child, path, taken);
  }
}

DuplicateWalkSettings duplicate_settings(const std::string& root) {
  DuplicateWalkSettings settings;
  settings.roots = {root};
  settings.workers = 2;
  return settings;
}

// The definitions' walk over the root, as one place that takes every file: the files it takes,
// and how many folders it could not read.
std::pair<Taken, std::uint64_t> definition_sweep(const WalkContract& t) {
  auto parsed = cleaning::parse_definition(
      R"({"id": "all", "label": {"fr": "Tout", "en": "All"}, "group": "system",
          "category": "temp", "rows": [{"id": "files", "label": {"fr": "F", "en": "F"},
          "places": [{"path": "$TMP", "take": "every_file"}]}]})",
      cleaning::Origin::Shipped, cleaning::category_keys());
  EXPECT_TRUE(parsed.value);
  cleaning::Catalog catalog;
  catalog.definitions.push_back(std::move(*parsed.value));
  cleaning::Variables variables;
  variables.folders["TMP"] = t.root.str();
  const cleaning::Machine machine =
      cleaning::read_machine(std::move(catalog), variables, std::set<std::string>{});
  cleaning::Sweeper sweeper(machine, {}, false);
  Taken taken;
  const cleaning::Definition& definition = machine.catalog.definitions.front();
  sweeper.sweep_row(definition, machine.resolved.front().rows.front(),
                    [&](const cleaning::SweptFile& file) {
                      taken.insert(t.relative(file.path));
                      return true;
                    });
  return {taken, sweeper.unreadable()};
}

struct Walker {
  const char* name;
  bool stays_on_file_system;
  std::function<Taken(const WalkContract&)> taken;
};

TEST_F(WalkContract, EveryWalkerTakesTheSameRegularFiles) {
  ScopedEnv home("HOME", root.str());
  const AsAnotherUser user;
  ASSERT_TRUE(user.holds());
  const Walker walkers[] = {
      {"sequential walk", false,
       [](const WalkContract& t) {
         Taken taken;
         WalkBuilder(t.root.str()).max_depth(kEveryLevel).build().run([&](const WalkEntry& item) {
           if (item.entry.kind == platform::EntryKind::File) taken.insert(t.relative(item.path));
           return WalkControl::Continue;
         });
         return taken;
       }},
      {"parallel walk", false,
       [](const WalkContract& t) {
         struct Files : ParallelVisitor {
           std::mutex lock;
           std::vector<std::string> paths;
           void entry(ParallelFolder& folder, const platform::SpaceEntry& entry) override {
             if (entry.kind != platform::EntryKind::File) return;
             std::lock_guard guard(lock);
             paths.push_back(join_path(folder.path(), std::string(entry.name)));
           }
           void closed(std::unique_ptr<ParallelFolder>) override {}
         } files;
         EXPECT_TRUE(WalkBuilder(t.root.str()).max_depth(kEveryLevel).build_parallel(2).run(files));
         Taken taken;
         for (const std::string& path : files.paths) taken.insert(t.relative(path));
         return taken;
       }},
      {"disk map", true,
       [](const WalkContract& t) {
         const auto walked = walk_disk_map(t.root.str(), {.depth = 10, .children = 1000}, {});
         EXPECT_TRUE(walked);
         Taken taken;
         if (!walked) return taken;
         collect_map_files(walked->tree, "", taken);
         EXPECT_EQ(walked->tree.files, taken.size());
         EXPECT_EQ(walked->unreadable, kUnreadableCount);
         return taken;
       }},
      {"cleaning scan", true,
       [](const WalkContract& t) {
         cleaning::CleanableRecords records;
         cleaning::ScanTally tally{.records = &records};
         cleaning::scan_directory(t.root.str(), cleaning::Selection::EveryFile, "temp", tally);
         Taken taken;
         for (const Json& file : records.to_json()) {
           // Links are cleaned as links, never followed.
           const std::string path = file["path"].get<std::string>();
           if (!fs::is_symlink(path)) taken.insert(t.relative(path));
         }
         return taken;
       }},
      {"cleaner definitions", true,
       [](const WalkContract& t) { return definition_sweep(t).first; }},
      {"large-file search", false,
       [](const WalkContract& t) {
         const auto found = find_large_file_records(100, nullptr, kEveryLevel);
         Taken taken;
         if (found) {
           for (const Json& file : found->to_json())
             taken.insert(t.relative(file["path"].get<std::string>()));
         }
         return taken;
       }},
      {"signature selection", false,
       [](const WalkContract& t) {
         const auto files = select_files({t.root.str(), true, 1000, false});
         Taken taken;
         if (files) {
           for (const SelectedFile& file : files->files) taken.insert(t.relative(file.path));
         }
         return taken;
       }},
      {"junk search", false,
       [](const WalkContract& t) {
         NoEvents window;
         const Json result = scan_for_junk(junk_places(t.root.str(), std::nullopt), window);
         Taken taken;
         for (const Json& file : result["junk_files"]) {
           // The log pass also looks in the system's own log folder.
           const std::string path = file["path"].get<std::string>();
           if (path.starts_with(t.root.str() + "/")) taken.insert(t.relative(path));
         }
         return taken;
       }},
      {"duplicate search", true,
       [](const WalkContract& t) {
         const WalkedFiles found = walk_for_duplicates(duplicate_settings(t.root.str()), {});
         Taken taken;
         for (const WalkedFile& file : found.files) taken.insert(t.relative(found.path_of(file)));
         return taken;
       }},
      {"disk analysis", false,
       [](const WalkContract& t) {
         NoEvents window;
         const FolderTreeAnalysis tree =
             analyze_folder_tree(t.root.str(), AnalysisBounds{}, window);
         // The analysis keeps counts only: one name per file it counted stands for them.
         Taken taken;
         const std::uint32_t count =
             tree.file_types.contains("tmp") ? tree.file_types.at("tmp").count : 0;
         for (std::uint32_t i = 0; i < count; ++i) taken.insert("file " + std::to_string(i));
         return taken;
       }},
  };
  for (const Walker& walker : walkers) {
    const Taken taken = walker.taken(*this);
    const Taken want = expected(walker.stays_on_file_system);
    if (std::string(walker.name) == "disk analysis") {
      EXPECT_EQ(taken.size(), want.size()) << walker.name;
    } else {
      EXPECT_EQ(taken, want) << walker.name;
    }
  }
}

// Each report reads "reason: error", the error being the system's words when it gave any.
using Reports = std::map<std::string, std::string>;

std::string report_of(SkipReason reason, std::string_view error) {
  return std::string(skip_reason_name(reason)) + ": " + std::string(error);
}

TEST_F(WalkContract, BothWalksSayWhyTheyLeftAnEntryOut) {
  const std::string denied = std::generic_category().message(EACCES);
  Reports want{{"linked", "link: "},
               {"link.tmp", "link: "},
               {"pipe.tmp", "special-file: "},
               {"proc", "kernel-folder: "},
               {"sys", "kernel-folder: "},
               {"dev", "kernel-folder: "},
               {"run", "kernel-folder: "},
               {"locked", "unreadable: " + denied},
               {"sealed", "unreadable: " + denied}};
  if (bound->mounted()) want.emplace("bound", "other-file-system: ");
  const AsAnotherUser user;
  ASSERT_TRUE(user.holds());

  // Both walks tell the skip visitor; the parallel one tells its own visitor as well, from any of
  // its workers.
  std::mutex lock;
  Reports sequential, parallel_options;
  Reports* into = &sequential;
  const auto skipped = [&](const Skipped& skipped) {
    std::lock_guard guard(lock);
    into->emplace(relative(skipped.path), report_of(skipped.reason, skipped.error));
  };
  const WalkBuilder walk =
      WalkBuilder(root.str()).max_depth(kEveryLevel).same_file_system(true).skipped(skipped);
  walk.build().run([](const WalkEntry&) { return WalkControl::Continue; });
  EXPECT_EQ(sequential, want);

  struct Reasons : ParallelVisitor {
    std::mutex lock;
    Reports seen;
    std::string root;
    void skipped(const ParallelFolder& in, std::string_view name, SkipReason reason,
                 std::string_view error) override {
      std::lock_guard guard(lock);
      const std::string path = join_path(in.path(), std::string(name));
      seen.emplace(path.substr(root.size() + 1), report_of(reason, error));
    }
    void closed(std::unique_ptr<ParallelFolder>) override {}
  } parallel;
  parallel.root = root.str();
  into = &parallel_options;
  EXPECT_TRUE(walk.build_parallel(2).run(parallel));
  EXPECT_EQ(parallel.seen, want);
  EXPECT_EQ(parallel_options, want);
}

// What each walker answers about the folders it could not read.
struct Counter {
  const char* name;
  std::function<std::uint64_t(const WalkContract&)> unreadable;
};

TEST_F(WalkContract, EveryWalkerSaysItCouldNotReadTheFolders) {
  ScopedEnv home("HOME", root.str());
  const AsAnotherUser user;
  ASSERT_TRUE(user.holds());
  const Counter counters[] = {
      {"home walk",
       [](const WalkContract& t) {
         return home_walk(t.root.str(), [](const WalkEntry&) { return WalkControl::Continue; });
       }},
      {"disk map",
       [](const WalkContract& t) {
         const auto walked = walk_disk_map(t.root.str(), {.depth = 10, .children = 1000}, {});
         return walked ? walked->unreadable : 0;
       }},
      {"duplicate search",
       [](const WalkContract& t) {
         return walk_for_duplicates(duplicate_settings(t.root.str()), {}).unreadable;
       }},
      {"cleaning scan",
       [](const WalkContract& t) {
         cleaning::CleanableRecords records;
         cleaning::ScanTally tally{.records = &records};
         cleaning::scan_directory(t.root.str(), cleaning::Selection::EveryFile, "temp", tally);
         return std::uint64_t{tally.unreadable};
       }},
      {"cleaner definitions", [](const WalkContract& t) { return definition_sweep(t).second; }},
      {"large-file search",
       [](const WalkContract&) {
         const auto found = find_large_file_records(100, nullptr, kEveryLevel);
         return found ? found->unreadable() : 0;
       }},
      {"signature selection",
       [](const WalkContract& t) {
         const auto files = select_files({t.root.str(), true, 1000, false});
         return files ? files->unreadable : 0;
       }},
      {"junk search",
       [](const WalkContract& t) {
         NoEvents window;
         JunkPlaces places = junk_places(t.root.str(), std::nullopt);
         // The system's own log folder holds folders only its owners read.
         std::erase_if(places.log_folders, [&](const std::string& folder) {
           return !folder.starts_with(t.root.str() + "/");
         });
         std::uint64_t unreadable = 0;
         scan_for_junk(places, window, &unreadable);
         return unreadable;
       }},
      {"heuristic scan",
       [](const WalkContract& t) {
         NoEvents window;
         std::uint64_t unreadable = 0;
         scan_for_malware(t.root.str(), 100, kQuietMalwareScan, window, &unreadable);
         return unreadable;
       }},
      {"disk analysis",
       [](const WalkContract& t) {
         NoEvents window;
         return std::uint64_t{
             analyze_folder_tree(t.root.str(), AnalysisBounds{}, window).unreadable};
       }},
  };
  for (const Counter& counter : counters)
    EXPECT_EQ(counter.unreadable(*this), kUnreadableCount) << counter.name;
}

TEST(WalkStart, AnUnreadableStartFolderIsReportedWithTheSystemsWords) {
  TempFolder place;
  const std::string missing = place.str() + "/missing";
  std::vector<std::string> reports;
  WalkOptions options{.max_depth = 3};
  options.skipped = [&](const Skipped& skipped) {
    reports.push_back(std::string(skip_reason_name(skipped.reason)) + " " +
                      std::to_string(skipped.depth) + " " + std::string(skipped.error));
  };
  EXPECT_TRUE(WalkBuilder(missing, options).build().run([](const WalkEntry&) {
    return WalkControl::Continue;
  }));
  EXPECT_EQ(reports, std::vector<std::string>{"unreadable 0 No such file or directory"});

  struct Nothing : ParallelVisitor {
    void closed(std::unique_ptr<ParallelFolder>) override {}
  } nothing;
  const Status parallel = WalkBuilder(missing).build_parallel(1).run(nothing);
  ASSERT_FALSE(parallel);
  EXPECT_EQ(parallel.error(), "No such file or directory");
}

}  // namespace
}  // namespace brivantor

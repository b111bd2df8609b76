/*
 * Tests the disk analysis command at three levels. The rules are tested alone: extension, hidden
 * names, listed size, keeping the largest folders, file type records and their percentages, and
 * the answer's key order. analyze_folder_tree is run over real temporary trees with links, a FIFO
 * and awkward names, under AnalysisBounds and an event window. analyze_disk_advanced and
 * run_command are checked for the answer, whose streamed text must equal json_text of to_json, and
 * for progress events, console lines and failures.
 */
#include "commands/disk_analysis/disk_analysis.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "commands/command_table.h"
#include "platform/volume.h"
#include "support/console_capture.h"
#include "support/recorded_events.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleCapture;
using testing::RecordedEvents;
using testing::TempFolder;

// Sizes are chosen around the 10 MiB mark, the point above which the fixture's folders are listed.
constexpr std::uint64_t MiB = 1'048'576;

std::vector<std::string> paths_of(const std::vector<FolderStats>& folders) {
  std::vector<std::string> paths;
  for (const FolderStats& folder : folders) paths.push_back(folder.path);
  return paths;
}

// Returns a pointer into the given vector, or null when no folder has that path.
const FolderStats* find_folder(const std::vector<FolderStats>& folders, const std::string& path) {
  const auto found = std::find_if(folders.begin(), folders.end(),
                                  [&](const FolderStats& folder) { return folder.path == path; });
  return found == folders.end() ? nullptr : &*found;
}

TEST(DiskAnalysisRules, ExtensionIsTheLowerCasedTextAfterTheLastDot) {
  struct Case {
    std::string name;
    std::optional<std::string> extension;
  };
  // Text after the last dot, lower-cased. A name whose only dot opens it has no extension, but
  // "..bashrc" has one because its last dot is not the first character. A trailing dot gives an
  // empty extension, not none, and invalid bytes become replacement characters.
  const Case cases[] = {
      {"a.TXT", "txt"},
      {"b.txt", "txt"},
      {"archive.tar.gz", "gz"},
      {"Photo.JpEg", "jpeg"},
      {".gitignore", std::nullopt},  // the only dot opens the name
      {"README", std::nullopt},
      {".config.YML", "yml"},
      {"..bashrc", "bashrc"},
      {"trailing.", ""},
      {"bad\xff.d\xffx", "d\xef\xbf\xbdx"},
  };
  for (const Case& c : cases) EXPECT_EQ(file_extension(c.name), c.extension) << c.name;
}

TEST(DiskAnalysisRules, HiddenNamesAndListedSizes) {
  // A name is hidden when it starts with a dot; the empty name is not.
  EXPECT_TRUE(is_hidden_name(".git"));
  EXPECT_TRUE(is_hidden_name(".gitignore"));
  EXPECT_FALSE(is_hidden_name("git."));
  EXPECT_FALSE(is_hidden_name(""));

  platform::FolderEntry entry;
  entry.size = 4096;
  // Only files count their size: a folder, link or other entry lists as 0 even with a size of 4096
  // set.
  const std::pair<platform::EntryKind, std::uint64_t> cases[] = {
      {platform::EntryKind::File, 4096},
      {platform::EntryKind::Folder, 0},
      {platform::EntryKind::Link, 0},
      {platform::EntryKind::Other, 0},
  };
  for (const auto& [kind, size] : cases) {
    entry.kind = kind;
    EXPECT_EQ(listed_size(entry), size);
  }
}

TEST(DiskAnalysisRules, KeepsTheLargestFoldersAsAStableSortWould) {
  // Many equal sizes, so ties at the cut are exercised too.
  std::vector<FolderStats> arrivals;
  // Sizes i * 7 % 13 run 0..12 with many repeats. Earlier arrivals must win among equal sizes, as
  // the stable sort shows: at length 1 only f11 is kept, the first i with i * 7 % 13 = 12.
  for (int i = 0; i < 60; ++i) {
    arrivals.push_back(
        FolderStats{"f" + std::to_string(i), static_cast<std::uint64_t>(i * 7 % 13), 0, 0});
  }
  for (const std::size_t length : {std::size_t{50}, std::size_t{5}, std::size_t{1}}) {
    std::vector<FolderStats> kept;
    for (const FolderStats& folder : arrivals) keep_largest_folder(kept, folder, length);

    std::vector<FolderStats> expected = arrivals;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const FolderStats& a, const FolderStats& b) { return a.size > b.size; });
    expected.resize(length);
    EXPECT_EQ(paths_of(kept), paths_of(expected)) << "length " << length;
  }
}

// A percentage is the type's share of all sizes added: txt has 300 of 400 bytes, so 75. When the
// sum is zero it is NaN and written as null; at() throws out_of_range for a missing type.
TEST(DiskAnalysisRules, PercentagesShareTheSumAndAreNullWhenItIsZero) {
  FileTypeRecords types;
  types.add("txt", 100);
  types.add("gz", 100);
  types.add("txt", 200);
  EXPECT_DOUBLE_EQ(types.at("txt").percentage, 75.0);
  EXPECT_DOUBLE_EQ(types.at("gz").percentage, 25.0);
  EXPECT_EQ(types.at("txt").count, 2U);

  FileTypeRecords empty_files;
  empty_files.add("txt", 0);
  empty_files.add("txt", 0);
  EXPECT_TRUE(std::isnan(empty_files.at("txt").percentage));
  EXPECT_EQ(json_text(to_json(empty_files.at("txt"))),
            R"({"extension":"txt","count":2,"total_size":0,"percentage":null})");
  EXPECT_FALSE(empty_files.contains("gz"));
  EXPECT_THROW(empty_files.at("gz"), std::out_of_range);
  EXPECT_FALSE(FileTypeRecords().contains(""));
}

TEST(DiskAnalysisRules, FileTypesCountLikeAMapKeyedByExtension) {
  // Enough distinct extensions to grow the table many times, each met again later.
  FileTypeRecords records;
  std::map<std::string, std::pair<std::uint32_t, std::uint64_t>> expected;
  const std::string awkward[] = {
      "", "z", "\xC3\xA9", "\xEF\xBF\xBD", "q\"t", std::string("n\0l", 3)};
  for (std::uint64_t round = 0; round < 3; ++round) {
    for (std::uint64_t i = 0; i < 5000; ++i) {
      // 7919 shares no factor with 5000, so i * 7919 % 5000 visits every one of the 5000
      // extensions once per round, in scrambled order.
      const std::string extension = "x" + std::to_string(i * 7919 % 5000);
      records.add(extension, i + round);
      auto& [count, size] = expected[extension];
      ++count;
      size += i + round;
    }
    for (const std::string& extension : awkward) {
      records.add(extension, 3);
      auto& [count, size] = expected[extension];
      ++count;
      size += 3;
    }
  }
  ASSERT_EQ(records.size(), expected.size());
  const std::vector<FileTypeStats> listed = records.listed();
  ASSERT_EQ(listed.size(), expected.size());
  auto want = expected.begin();
  // listed() must follow std::map's byte-wise key order, so the empty and embedded-NUL extensions
  // sort with the rest, and each extension's count and size must equal the map's sums.
  for (const FileTypeStats& stats : listed) {  // in the map's own order
    EXPECT_EQ(stats.extension, want->first);
    EXPECT_EQ(std::make_pair(stats.count, stats.total_size), want->second) << want->first;
    ++want;
  }
}

// partitions and duplicate_files are written as empty arrays, and the whole percentage 76 is
// written as 76.0.
TEST(DiskAnalysisRules, AnswerKeysInOrderWithEmptyPartitionsAndDuplicates) {
  DiskAnalysis analysis;
  analysis.total_space = 1000;
  analysis.used_space = 760;
  analysis.free_space = 240;
  analysis.usage_percentage = 76.0;
  analysis.file_type_distribution.add("gz", 3);
  analysis.largest_folders.push_back({"/r", 11 * MiB, 2, 1});
  analysis.hidden_files_count = 2;
  analysis.hidden_files_size = 5;
  EXPECT_EQ(json_text(to_json(analysis)),
            R"({"total_space":1000,"used_space":760,"free_space":240,"usage_percentage":76.0,)"
            R"("partitions":[],"file_type_distribution":{"gz":{"extension":"gz","count":1,)"
            R"("total_size":3,"percentage":100.0}},"largest_folders":[{"path":"/r",)"
            R"("size":11534336,"file_count":2,"subfolder_count":1}],"duplicate_files":[],)"
            R"("hidden_files_count":2,"hidden_files_size":5})");
}

TEST(DiskAnalysis, WrittenAnswerIsTheTreesTextForAwkwardNames) {
  TempFolder root;
  const std::pair<std::string, std::string> folders_and_files[] = {
      {"q\"uote", "a.Q\"T"},
      {"back\\slash", "b.b\\s"},
      {"ctl\x01\x1f\x7f\t\n", "c.c\x01\t"},
      {"caf\xC3\xA9", "d.\xC3\xA9T\xC3\xA9"},
      {"bad\xFF\xFE", "e.\xFF"},
      {"cut\xC3", "f.Z"},
  };
  std::uint64_t size = 11 * MiB;
  for (const auto& [folder, file] : folders_and_files) {
    const fs::path here(folder);
    // Sizes grow by 7 from 11 MiB, so every folder is listed and no share of the sum is a round
    // number.
    root.sparse((here / file).string(), size += 7);  // shares of the sum that are no round numbers
    // Each folder also gets a one-byte file whose extension is a lone invalid byte.
    root.write((here / "small.\xC3").string(), "1");
  }
  NoEvents window;
  const auto analysis_of = [&](std::uint64_t total) {
    FolderTreeAnalysis tree = analyze_folder_tree(root.str(), AnalysisBounds{}, window);
    DiskAnalysis analysis;
    analysis.total_space = total;
    analysis.used_space = 1000;
    // A total of 0 divides 1000 by zero, giving infinity, which must be written as null.
    analysis.usage_percentage = 1000.0 / static_cast<double>(total) * 100.0;  // 0: null
    analysis.file_type_distribution = std::move(tree.file_types);
    analysis.largest_folders = std::move(tree.largest_folders);
    // Counts and sizes beyond 32 bits, up to the uint64 maximum, must be written in full.
    analysis.hidden_files_count = 4'000'000'000U;
    analysis.hidden_files_size = 18'446'744'073'709'551'615U;
    return analysis;
  };

  // The streamed write_json must equal the tree's text both with a finite usage percentage and
  // with the null one.
  for (const std::uint64_t total : {std::uint64_t{3000}, std::uint64_t{0}}) {
    const DiskAnalysis analysis = analysis_of(total);
    ASSERT_EQ(analysis.largest_folders.size(), std::size(folders_and_files));
    std::string written;
    {
      const TextSink sink = [&](std::string_view piece) { written.append(piece); };
      JsonOut out(sink);
      write_json(analysis, out);
    }
    EXPECT_EQ(written, json_text(to_json(analysis)));
  }
  const DiskAnalysis analysis = analysis_of(0);
  const std::string text = json_text(to_json(analysis));
  EXPECT_NE(text.find(R"("usage_percentage":null,)"), std::string::npos);
  // "Q\"T" lower-cases to "q\"t", and the quote is escaped both in the key and in the record.
  EXPECT_NE(text.find(R"("q\"t":{"extension":"q\"t","count":1,)"), std::string::npos);
  EXPECT_NE(text.find(R"("c\u0001\t":{)"), std::string::npos);
  // Count 7: e.\xFF plus the six small.\xC3 files all reduce to the single replacement character
  // as their extension.
  EXPECT_NE(text.find("\"\xEF\xBF\xBD\":{\"extension\":\"\xEF\xBF\xBD\",\"count\":7,"),
            std::string::npos);  // e.\xFF and every small.\xC3
  // Paths use the escape_path form, U+FFFD with hex digits, while extensions use plain
  // replacement.
  EXPECT_NE(text.find("/bad\xEF\xBF\xBD"
                      "ff\xEF\xBF\xBD"
                      "fe\",\"size\":"),
            std::string::npos);
  // Control bytes in a path are JSON-escaped, \t and \n by their short forms, but 0x7f is written
  // as is.
  EXPECT_NE(text.find(R"(/ctl\u0001\u001f)"
                      "\x7f"
                      R"(\t\n",)"),
            std::string::npos);

  // The command's own answer is the library's text for its values, ready for the page as is.
  const Answer answer = analyze_disk_advanced(root.str(), window);
  ASSERT_TRUE(answer.is_ok());
  const std::string answer_text = answer.text();
  EXPECT_EQ(json_text(Json::parse(answer_text)), answer_text);
  // The command walks the same tree, so its distribution and folder list equal those built by
  // hand.
  EXPECT_EQ(answer.value()["file_type_distribution"], analysis.file_type_distribution.to_json());
  EXPECT_EQ(answer.value()["largest_folders"], to_json(analysis)["largest_folders"]);
}

// root/
//   root.iso 20 MiB, .gitignore 5 B, archive.tar.gz 3 B, README 1 B
//   docs/ a.TXT 6 MiB, b.txt 5 MiB, inner/ big.bin 40 MiB
//   exact/ c.dat 10 MiB exactly
//   .git/ objects.pack 12 MiB
//   link -> docs/inner, .hidden-link -> docs/inner/big.bin, fifo
class AnalysisFixture : public ::testing::Test {
 protected:
  // Builds the tree drawn above: two links and a FIFO beside the files, so the walk can be checked
  // to skip them.
  void SetUp() override {
    root.sparse("root.iso", 20 * MiB);
    root.write(".gitignore", "build");
    root.write("archive.tar.gz", "abc");
    root.write("README", "r");
    root.sparse("docs/a.TXT", 6 * MiB);
    root.sparse("docs/b.txt", 5 * MiB);
    root.sparse("docs/inner/big.bin", 40 * MiB);
    root.sparse("exact/c.dat", 10 * MiB);
    root.sparse(".git/objects.pack", 12 * MiB);
    fs::create_directory_symlink(root.path() / "docs/inner", root.path() / "link");
    fs::create_symlink(root.path() / "docs/inner/big.bin", root.path() / ".hidden-link");
    ASSERT_EQ(mkfifo((root.path() / "fifo").c_str(), 0600), 0);
  }

  std::string at(const std::string& relative) const { return (root.path() / relative).string(); }

  TempFolder root;
};

// Listed folders, largest first: inner 40 MiB, root 20 MiB + 9, .git 12 MiB, docs 11 MiB. exact,
// at exactly 10 MiB, is left out, so a folder must be strictly above the mark.
TEST_F(AnalysisFixture, FoldersHoldOnlyTheirOwnFilesAndLinksAreNeverFollowed) {
  NoEvents window;
  const FolderTreeAnalysis tree = analyze_folder_tree(root.str(), AnalysisBounds{}, window);

  EXPECT_EQ(paths_of(tree.largest_folders),
            (std::vector<std::string>{at("docs/inner"), root.str(), at(".git"), at("docs")}));
  const FolderStats* top = find_folder(tree.largest_folders, root.str());
  ASSERT_NE(top, nullptr);
  // Only the root's own files add up: 20 MiB + 5 + 3 + 1 bytes, with nothing from its subfolders.
  EXPECT_EQ(top->size, 20 * MiB + 9);
  EXPECT_EQ(top->file_count, 4U);       // the link, the hidden link and the FIFO are no files
  EXPECT_EQ(top->subfolder_count, 3U);  // docs, exact, .git; the link to a folder is not entered
  const FolderStats* docs = find_folder(tree.largest_folders, at("docs"));
  ASSERT_NE(docs, nullptr);
  // 6 + 5 MiB = 11534336 bytes, without inner's 40 MiB.
  EXPECT_EQ(docs->size, 11'534'336U);
  EXPECT_EQ(docs->file_count, 2U);
  EXPECT_EQ(docs->subfolder_count, 1U);
  EXPECT_EQ(find_folder(tree.largest_folders, at("exact")), nullptr);  // not above 10 MiB

  std::map<std::string, std::pair<std::uint32_t, std::uint64_t>> types;
  for (const FileTypeStats& stats : tree.file_types.listed()) {
    types[stats.extension] = {stats.count, stats.total_size};
  }
  // README and .gitignore have no extension, so neither appears as a type.
  const std::map<std::string, std::pair<std::uint32_t, std::uint64_t>> expected_types = {
      {"iso", {1, 20 * MiB}}, {"gz", {1, 3}},         {"txt", {2, 11 * MiB}},
      {"bin", {1, 40 * MiB}}, {"dat", {1, 10 * MiB}}, {"pack", {1, 12 * MiB}},
  };
  EXPECT_EQ(types, expected_types);  // big.bin once, not again through either link

  EXPECT_EQ(tree.hidden_count, 3U);  // .gitignore, .git, .hidden-link
  EXPECT_EQ(tree.hidden_size, 5U);   // the folder and the link list as 0
  // 10 entries in the root, 3 in docs, and one each in inner, exact and .git make 16.
  EXPECT_EQ(tree.entry_count, 16U);
}

TEST_F(AnalysisFixture, CommandAnswersVolumeFiguresAndTheWholeAnalysis) {
  RecordedEvents window;
  const auto table = command_table();
  const auto row = std::find_if(table.begin(), table.end(), [](const Command& command) {
    return command.name == "analyze_disk_advanced_cmd";
  });
  ASSERT_NE(row, table.end());

  ConsoleCapture console;
  // Goes through the command table and run_command with the page's argument name, as a call from
  // the page would.
  const Answer answer = run_command(*row, Json{{"rootPath", root.str()}}, window);
  ASSERT_TRUE(answer.is_ok()) << answer.error();
  const Json& value = answer.value();
  std::vector<std::string> keys;
  for (const auto& item : value.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "total_space", "used_space", "free_space", "usage_percentage", "partitions",
                      "file_type_distribution", "largest_folders", "duplicate_files",
                      "hidden_files_count", "hidden_files_size"}));
  const auto figures = platform::volume_figures(root.str());
  ASSERT_TRUE(figures);
  EXPECT_EQ(value["total_space"], figures->total);
  EXPECT_EQ(value["used_space"].get<std::uint64_t>() + value["free_space"].get<std::uint64_t>(),
            value["total_space"].get<std::uint64_t>());
  EXPECT_EQ(value["partitions"], Json::array());
  EXPECT_EQ(value["duplicate_files"], Json::array());
  EXPECT_EQ(value["largest_folders"].size(), 4U);
  EXPECT_EQ(value["largest_folders"][0]["path"], at("docs/inner"));
  double sum = 0;
  for (const auto& [key, stats] : value["file_type_distribution"].items()) {
    sum += stats["percentage"].get<double>();
  }
  EXPECT_NEAR(sum, 100.0, 1e-9);
  // The types total 93 MiB plus 3 bytes, so bin is about 43.01 percent and the 1e-3 margin covers
  // the 3 bytes.
  EXPECT_NEAR(value["file_type_distribution"]["bin"]["percentage"].get<double>(),
              40.0 / (20 + 11 + 40 + 10 + 12) * 100.0, 1e-3);
  EXPECT_EQ(value["hidden_files_count"], 3);
  // 16 entries stay below the first progress point at 500.
  EXPECT_TRUE(window.payloads.empty());  // fewer than 500 entries
  ASSERT_FALSE(console.lines().empty());
  EXPECT_EQ(console.lines()[0].rfind("✓ Disk info retrieved: total=", 0), 0U);

  // Without rootPath, run_command answers with the missing-key error.
  EXPECT_EQ(run_command(*row, Json::object(), window).error(),
            "command analyze_disk_advanced_cmd missing required key rootPath");
}

TEST(DiskAnalysis, EqualSizesKeepTheOrderInWhichFoldersWereCompleted) {
  TempFolder root;
  root.sparse("p/own", 11 * MiB);
  // q is finished before its parent p, and with equal sizes the one finished first stays first.
  root.sparse("p/q/own", 11 * MiB);  // q is complete before its parent
  NoEvents window;
  const FolderTreeAnalysis tree = analyze_folder_tree(root.str(), AnalysisBounds{}, window);
  EXPECT_EQ(
      paths_of(tree.largest_folders),
      (std::vector<std::string>{(root.path() / "p/q").string(), (root.path() / "p").string()}));
}

TEST(DiskAnalysis, ListsLevelTenAndCountsButNeverListsLevelEleven) {
  TempFolder root;
  std::string level10;
  // Builds l1/l2/.../l10/; its file is at level ten, and l11 one deeper.
  for (int level = 1; level <= 10; ++level) level10 += "l" + std::to_string(level) + "/";
  root.sparse(level10 + "ten.bin", 11 * MiB);
  root.sparse(level10 + "l11/eleven.bin", 11 * MiB);
  NoEvents window;
  const FolderTreeAnalysis tree = analyze_folder_tree(root.str(), AnalysisBounds{}, window);

  ASSERT_EQ(tree.largest_folders.size(), 1U);
  const FolderStats& ten = tree.largest_folders[0];
  EXPECT_EQ(ten.path, (root.path() / level10).parent_path().string());
  EXPECT_EQ(ten.file_count, 1U);
  // l11 counts as a subfolder and as an entry, but its file is never read: bin has count 1.
  EXPECT_EQ(ten.subfolder_count, 1U);  // l11 counts as entered, though it is never listed
  EXPECT_EQ(tree.file_types.at("bin").count, 1U);
  EXPECT_EQ(tree.entry_count, 12U);  // l1..l10, ten.bin, l11
}

TEST(DiskAnalysis, DescentStopsAtTheBoundButOpenFoldersAreListedToTheEnd) {
  TempFolder chain;
  chain.folder("a/b/c/d/e");
  NoEvents window;
  AnalysisBounds bounds;
  bounds.descent_bound = 3;
  // With descent_bound 3 the entries a, b and c are counted, and c is not entered.
  EXPECT_EQ(analyze_folder_tree(chain.str(), bounds, window).entry_count, 3U);  // a, b, c

  TempFolder wide;
  for (const char* name : {"x", "y", "z"}) {
    wide.write(std::string(name) + ".txt", "12");
    wide.write(std::string(name) + "/inside.txt", "1");
  }
  bounds.descent_bound = 1;
  bounds.large_folder_bytes = 0;
  // Bound 1 and a zero size mark: only the root is read, giving 3 files and 3 folders. Unlike l11
  // above, the unentered folders do not count as subfolders.
  const FolderTreeAnalysis tree = analyze_folder_tree(wide.str(), bounds, window);
  EXPECT_EQ(tree.entry_count, 6U);
  EXPECT_EQ(tree.file_types.at("txt").count, 3U);
  ASSERT_EQ(tree.largest_folders.size(), 1U);
  EXPECT_EQ(tree.largest_folders[0].subfolder_count, 0U);
  EXPECT_EQ(tree.largest_folders[0].file_count, 3U);
}

TEST(DiskAnalysis, ProgressEveryFiveHundredEntries) {
  TempFolder root;
  for (int i = 0; i < 1200; ++i) root.write("f" + std::to_string(i), "");
  RecordedEvents window;
  const Answer answer = analyze_disk_advanced(root.str(), window);
  ASSERT_TRUE(answer.is_ok());
  // 1200 entries give events at 500 and 1000 only; nothing is sent for the remainder.
  EXPECT_EQ(window.names, (std::vector<std::string>(2, "disk-analysis-progress")));
  EXPECT_EQ(json_text(window.payloads), R"([{"filesScanned":500},{"filesScanned":1000}])");
}

TEST(DiskAnalysis, MissingRootFailsBeforeAnyWalk) {
  TempFolder root;
  const std::string missing = (root.path() / "nowhere").string();
  RecordedEvents window;
  ConsoleCapture console;
  const Answer answer = analyze_disk_advanced(missing, window);
  ASSERT_FALSE(answer.is_ok());
  // The page gets the French message, the console the English line with the path, and no progress
  // is sent.
  EXPECT_EQ(answer.error(), "Impossible d'obtenir les informations du disque");
  EXPECT_EQ(console.lines(),
            (std::vector<std::string>{"✗ Failed to get disk info for path: " + missing}));
  EXPECT_TRUE(window.payloads.empty());
}

TEST(DiskAnalysis, RootThatCannotBeListedAnswersVolumeFiguresOnly) {
  TempFolder root;
  const std::string file = root.write("plain.txt", "abc").string();
  NoEvents window;
  // A file as root still yields volume figures, while the tree parts stay empty.
  const Answer answer = analyze_disk_advanced(file, window);
  ASSERT_TRUE(answer.is_ok());
  EXPECT_EQ(answer.value()["file_type_distribution"], Json::object());
  EXPECT_EQ(answer.value()["largest_folders"], Json::array());
  EXPECT_EQ(answer.value()["hidden_files_count"], 0);
  EXPECT_GT(answer.value()["total_space"].get<std::uint64_t>(), 0U);
}

TEST(DiskAnalysis, RootThatIsALinkIsAnalysedWhereItLeads) {
  TempFolder root;
  root.sparse("target/big.bin", 20 * MiB);
  fs::create_directory_symlink(root.path() / "target", root.path() / "link");
  NoEvents window;
  // A root that is itself a link to a folder is followed, unlike links met inside the tree.
  const Answer answer = analyze_disk_advanced((root.path() / "link").string(), window);
  ASSERT_TRUE(answer.is_ok());
  EXPECT_EQ(answer.value()["file_type_distribution"]["bin"]["count"], 1);
}

}  // namespace
}  // namespace brivantor

#include "commands/disk_map/ncdu_format.h"

#include <gtest/gtest.h>

#include <memory>

#include "commands/disk_map/disk_map.h"
#include "commands/disk_map/map_growth.h"
#include "commands/disk_map/map_packing.h"

namespace brivantor {
namespace {

MapNode folder(std::string name, std::vector<MapNode> children, std::uint64_t own = 4096) {
  MapNode node{std::move(name), MapKind::Folder, own, own, 0, 0, std::nullopt};
  for (const MapNode& child : children) add_totals(node, child);
  node.children = std::move(children);
  return node;
}

ByteSource source_of(std::string text, std::size_t piece = 7) {
  auto bytes = std::make_shared<std::string>(std::move(text));
  auto at = std::make_shared<std::size_t>(0);
  // Small pieces, so that every token is met cut in two somewhere.
  return [bytes, at, piece](char* buffer, std::size_t capacity) -> std::optional<std::size_t> {
    const std::size_t count = std::min({capacity, piece, bytes->size() - *at});
    std::copy_n(bytes->data() + *at, count, buffer);
    *at += count;
    return count;
  };
}

std::string written(const MapNode& tree, std::string_view root) {
  std::string out;
  EXPECT_TRUE(write_ncdu(tree, root, 1700000000, [&out](std::string_view piece) {
    out.append(piece);
    return true;
  }));
  return out;
}

Expected<ImportedMap> read_text(std::string text, NcduReadLimits limits = {1000, 200, 100}) {
  return read_ncdu(source_of(std::move(text)), limits);
}

const MapNode* child_named(const MapNode& node, const std::string& name) {
  if (!node.children) return nullptr;
  for (const MapNode& child : *node.children) {
    if (child.name == name) return &child;
  }
  return nullptr;
}

TEST(NcduFormat, WrittenTreeReadsBackWithTheSameNamesAndTotals) {
  const std::string odd = "caf\xe9 \"q\" \\ \n\x01";  // not UTF-8, quotes, a newline, a control
  MapNode deep = folder("deep", {}, 8192);
  deep.size = deep.apparent_size = 50'000;  // its children were not kept: its total stands
  deep.children.reset();
  MapNode rest{kRestName, MapKind::Rest, 700, 600, 3, 0, std::nullopt};
  MapNode tree = folder("ignored", {folder("sub", {file_node(odd, 1000, 900), deep}),
                                    file_node("a.bin", 4096, 10), rest});

  const auto read = read_text(written(tree, "/home/me/tree"));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->root_path, "/home/me/tree");
  EXPECT_EQ(read->program, "brivantor");
  EXPECT_EQ(read->timestamp, 1700000000);
  EXPECT_EQ(read->tree.size, tree.size) << "the folded entry's bytes count in the folder's own";
  EXPECT_EQ(read->tree.apparent_size, tree.apparent_size);
  const MapNode* sub = child_named(read->tree, "sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_NE(child_named(*sub, odd), nullptr) << "names are the files' own bytes";
  const MapNode* back = child_named(*sub, "deep");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->size, 50'000u);
  EXPECT_EQ(child_named(read->tree, kRestName), nullptr);
}

TEST(NcduFormat, ReadsWhatNcduWritesHardLinksOnceExcludedAndUnknownMembersIgnored) {
  const std::string file = R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":1702540800},
[{"name":"/srv","asize":4096,"dsize":4096,"dev":2049,"extra":{"nested":[1,{"a":[]}]}},
[{"name":"x","asize":4096,"dsize":4096,"read_error":true}],
{"name":"l1","asize":100,"dsize":4096,"ino":77,"hlnkc":true,"nlink":2},
{"name":"l2","asize":100,"dsize":4096,"ino":77,"hlnkc":true,"nlink":2},
{"name":"skip","excluded":"pattern"},
{"name":"link","asize":3,"dsize":0,"notreg":true,"uid":1000,"mode":41471,"mtime":1}
]])";
  const auto read = read_text(file);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->program, "ncdu");
  EXPECT_EQ(read->tree.size, 4096u * 3) << "the folder, its subfolder, the linked file once";
  EXPECT_EQ(read->unreadable, 1u);
  EXPECT_EQ(read->tree.folders, 1u);
  EXPECT_EQ(child_named(read->tree, "skip"), nullptr);
}

TEST(NcduFormat, HostileFilesAreRefusedWithTheirReason) {
  const std::string head = R"([1,2,{},[{"name":"/r"},)";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"another major version", R"([2,0,{},[{"name":"/r"}]])"},
      {"a slash in a name", head + R"({"name":"../etc"}]])"},
      {"a parent folder", head + R"({"name":".."}]])"},
      {"an empty name", head + R"({"name":""}]])"},
      {"a NUL by escape", head + R"({"name":"a\u0000b"}]])"},
      {"no name", head + R"({"asize":1}]])"},
      {"a negative size", head + R"({"name":"a","dsize":-1}]])"},
      {"a fraction", head + R"({"name":"a","dsize":1.5}]])"},
      {"a size past a disk", head + R"({"name":"a","dsize":9007199254740993}]])"},
      {"totals past a disk",
       head + R"({"name":"a","dsize":9007199254740992},{"name":"b","dsize":1}]])"},
      {"a raw control character", head + "{\"name\":\"a\x01\"}]]"},
      {"a long name", head + "{\"name\":\"" + std::string(2000, 'a') + "\"}]]"},
      {"cut short", head + R"({"name":"a"})"},
      {"bytes after the end", head + R"({"name":"a"}]] x)"},
      {"more entries than allowed", head + R"({"name":"a"},{"name":"b"},{"name":"c"}]])"},
      {"skipped values nested without end",
       head + R"({"name":"a","x":)" + std::string(100, '[') + std::string(100, ']') + "}]]"},
  };
  for (const auto& c : cases) {
    const auto read = read_text(c.text, NcduReadLimits{3, 4, 10});
    EXPECT_FALSE(read) << c.what;
    if (!read) {
      EXPECT_NE(read.error().find("octet"), std::string::npos) << read.error();
    }
  }
}

TEST(NcduFormat, NestingDeeperThanAMapIsSummedNotRecursed) {
  constexpr int kLevels = 100'000;
  std::string text = R"([1,2,{},[{"name":"/r"})";
  for (int i = 0; i < kLevels; ++i) text += R"(,[{"name":"d","dsize":1})";
  text += R"(,{"name":"f","dsize":5})";
  text += std::string(kLevels, ']') + "]]";
  const auto read = read_text(text, NcduReadLimits{200'000, 300, 2});
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->tree.size, kLevels + 5u);
  EXPECT_EQ(read->tree.folders, static_cast<std::uint64_t>(kLevels));
  std::size_t depth = 0;
  for (const MapNode* node = &read->tree; node->children && !node->children->empty();
       node = &node->children->front()) {
    ++depth;
  }
  EXPECT_LE(depth, kMaxMapDepth + 1);
}

TEST(MapPacking, GzipAndZstdRoundTripAndABombStopsAtItsBound) {
  const std::string text = written(folder("x", {file_node("a", 1, 1)}), "/r") +
                           std::string(200'000, ' ');  // spaces pack well: a small bomb
  for (const MapPacking packing : {MapPacking::Plain, MapPacking::Gzip, MapPacking::Zstd}) {
    const auto bytes = packed(packing, [&](const auto& sink) { return sink(text); });
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(packing_of_start(*bytes), packing);
    auto whole = unpacked(packing, source_of(*bytes, 4096), text.size());
    ASSERT_TRUE(whole);
    std::string back;
    char buffer[1000];
    for (;;) {
      const auto got = (*whole)(buffer, sizeof buffer);
      ASSERT_TRUE(got);
      if (*got == 0) break;
      back.append(buffer, *got);
    }
    EXPECT_EQ(back, text);
    auto bounded = unpacked(packing, source_of(*bytes, 4096), 10'000);
    ASSERT_TRUE(bounded);
    EXPECT_FALSE(read_ncdu(*bounded, {})) << "read past the bound";
    if (packing != MapPacking::Plain) {
      auto cut = unpacked(packing, source_of(bytes->substr(0, bytes->size() / 2), 4096), 1 << 30);
      ASSERT_TRUE(cut);
      EXPECT_FALSE(read_ncdu(*cut, {})) << "a packed file cut short is damaged";
    }
  }
  EXPECT_EQ(packing_for_name("a.json.gz"), MapPacking::Gzip);
  EXPECT_EQ(packing_for_name("a.zst"), MapPacking::Zstd);
  EXPECT_EQ(packing_for_name("a.gz.json"), MapPacking::Plain);
}

TEST(MapGrowth, EachFolderGetsItsChangeAndUnknownFoldersNull) {
  MapNode before = folder("r", {folder("a", {folder("deep", {})}), folder("gone", {})});
  const auto snapshot = snapshot_from_text(snapshot_text(before, 1702540800));
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->time, 1702540800);

  MapNode now = folder("r", {folder("a", {folder("deep", {file_node("big", 1 << 30, 1 << 30)})}),
                             folder("new", {folder("inner", {})})});
  Json tree = to_json(now);
  add_growth(tree, snapshot->root);
  EXPECT_EQ(tree["growth"], (1 << 30) + 4096) << "two new folders came, one went";
  EXPECT_EQ(tree["children"][0]["growth"], 1 << 30);
  EXPECT_EQ(tree["children"][0]["children"][0]["growth"], 1 << 30);
  EXPECT_TRUE(tree["children"][1]["growth"].is_null());
  EXPECT_TRUE(tree["children"][1]["children"][0]["growth"].is_null());
}

TEST(MapGrowth, DamagedOrForeignSnapshotsAreNotBelieved) {
  const char* cases[] = {
      "",
      "{",
      R"({"version":2,"time":1,"tree":["r",1,[]]})",
      R"({"version":1,"time":"x","tree":["r",1,[]]})",
      R"({"version":1,"time":-5,"tree":["r",1,[]]})",
      R"({"version":1,"time":9223372036854775807,"tree":["r",1,[]]})",
      R"({"version":1,"time":1,"tree":["r",-1,[]]})",
      R"({"version":1,"time":1,"tree":["r",1,[["a",1]]]})",
  };
  for (const char* text : cases) EXPECT_FALSE(snapshot_from_text(text)) << text;
  std::string deep = R"({"version":1,"time":1,"tree":)";
  for (int i = 0; i < 100; ++i) deep += R"(["a",1,[)";
  deep += std::string(100, ']') + std::string(100, ']') + "}";
  EXPECT_FALSE(snapshot_from_text(deep)) << "deeper than a snapshot is kept";
}

}  // namespace
}  // namespace brivantor

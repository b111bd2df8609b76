#include "platform/content_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using platform::ContentFolder;
using platform::FileIdentity;
using testing::TempFolder;

FileIdentity identity_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

TEST(ContentFolder, ReadsTheFileTheWalkMetAtAnyOffset) {
  TempFolder temp;
  const fs::path file = temp.write("docs/report.txt", "head-middle-tail");
  const auto folder = ContentFolder::open((temp.path() / "docs").string());
  ASSERT_TRUE(folder) << folder.error();
  const auto opened = folder->open_file("report.txt", identity_of(file));
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->size(), 16u);
  char buffer[8] = {};
  const auto got = opened->read_at(12, buffer, sizeof buffer);
  ASSERT_TRUE(got);
  EXPECT_EQ(std::string(buffer, *got), "tail");
}

// Whatever stands at the name now, only the regular file the walk met is read.
TEST(ContentFolder, RefusesAnythingButTheFileTheWalkMet) {
  TempFolder temp;
  const fs::path met = temp.write("docs/met.txt", "walked");
  const fs::path other = temp.write("docs/other.txt", "elsewhere");
  const FileIdentity walked = identity_of(met);
  fs::create_symlink(met, temp.path() / "docs/link.txt");
  ASSERT_EQ(mkfifo((temp.path() / "docs/pipe").c_str(), 0600), 0);
  temp.folder("docs/sub");
  temp.write("docs/sub/met.txt", "below");

  const auto folder = ContentFolder::open((temp.path() / "docs").string());
  ASSERT_TRUE(folder) << folder.error();
  const std::string refused[] = {
      "link.txt",        "pipe", "sub", "other.txt", "sub/met.txt",
      "../docs/met.txt", ".",    "..",  "",          std::string("met.txt\0x", 9),
      "missing"};
  for (const std::string& name : refused) {
    EXPECT_FALSE(folder->open_file(name, walked)) << name;
  }
  EXPECT_TRUE(folder->open_file("met.txt", walked));
  // The name now leads to another file: a replaced file is not the one that was grouped.
  fs::rename(other, met);
  EXPECT_FALSE(folder->open_file("met.txt", walked));
}

TEST(ContentFolder, OpensNoLinkAndNoFileAsAFolder) {
  TempFolder temp;
  temp.write("real/a.txt");
  fs::create_directory_symlink(temp.path() / "real", temp.path() / "linked");
  EXPECT_FALSE(ContentFolder::open((temp.path() / "linked").string()));
  EXPECT_FALSE(ContentFolder::open((temp.path() / "real/a.txt").string()));
  EXPECT_FALSE(ContentFolder::open((temp.path() / "missing").string()));
  EXPECT_FALSE(ContentFolder::open(temp.str() + std::string("\0/real", 6)));
  EXPECT_TRUE(ContentFolder::open((temp.path() / "real").string()));
}

}  // namespace
}  // namespace brivantor

namespace brivantor {
namespace {

using platform::BlockRead;
using platform::BlockReader;

// One read of `name` in `folder`: the head and tail blocks of `size` bytes as the walk saw them.
BlockRead head_and_tail(const ContentFolder& folder, const fs::path& file, std::uint64_t size,
                        std::vector<char>& buffer, std::uint32_t block = 4) {
  BlockRead read;
  read.folder = &folder;
  read.name = file.filename().string();
  read.identity = identity_of(file);
  read.size = size;
  read.blocks = {BlockRead::Block{0, block}, BlockRead::Block{size - block, block}};
  read.block_count = 2;
  buffer.assign(2 * block, '\0');
  read.buffer = buffer.data();
  return read;
}

// Both ways of reading, batched and one by one, answer alike for every kind of entry in one batch.
TEST(BlockReader, ReadsTheFilesTheWalkMetAndNothingElseEitherWay) {
  TempFolder temp;
  const fs::path good = temp.write("docs/good.txt", "head-middle-tail");
  const fs::path other = temp.write("docs/other.txt", "another file too");
  const fs::path swapped = temp.write("docs/swapped.txt", "walked one here!");
  const fs::path grown = temp.write("docs/grown.txt", "sixteen bytes...");
  const fs::path link = temp.path() / "docs/link.txt";
  fs::create_symlink(good, link);
  ASSERT_EQ(mkfifo((temp.path() / "docs/pipe").c_str(), 0600), 0);
  const auto folder = ContentFolder::open((temp.path() / "docs").string());
  ASSERT_TRUE(folder) << folder.error();

  for (const bool batched : {true, false}) {
    std::vector<std::vector<char>> buffers(8);
    std::vector<BlockRead> reads;
    reads.push_back(head_and_tail(*folder, good, 16, buffers[0]));
    reads.push_back(head_and_tail(*folder, swapped, 16, buffers[1]));
    reads.push_back(head_and_tail(*folder, grown, 16, buffers[2]));
    reads.push_back(head_and_tail(*folder, other, 16, buffers[3]));
    BlockRead through_link = head_and_tail(*folder, good, 16, buffers[4]);
    through_link.name = "link.txt";
    reads.push_back(through_link);
    BlockRead pipe = head_and_tail(*folder, good, 16, buffers[5]);
    pipe.name = "pipe";
    pipe.identity = identity_of(temp.path() / "docs/pipe");
    reads.push_back(pipe);
    BlockRead path = head_and_tail(*folder, good, 16, buffers[6]);
    path.name = "../docs/good.txt";
    reads.push_back(path);
    BlockRead no_folder = head_and_tail(*folder, other, 16, buffers[7]);
    no_folder.folder = nullptr;
    reads.push_back(no_folder);
    // Since the walk: another file under the walked name, and a file that grew.
    fs::rename(temp.write("docs/new.txt", "a newer file!!!!"), swapped);
    temp.write("docs/grown.txt", "sixteen bytes... and more");

    if (batched) {
      BlockReader reader;
      reader.read(reads);
    } else {
      platform::read_blocks_one_by_one(reads);
    }
    const bool expected[] = {true, false, false, true, false, false, false, false};
    for (std::size_t i = 0; i < reads.size(); ++i)
      EXPECT_EQ(reads[i].read, expected[i]) << reads[i].name << (batched ? " batched" : "");
    EXPECT_EQ(std::string(buffers[0].data(), 8), "headtail");
    EXPECT_EQ(std::string(buffers[3].data(), 8), "anot too");
    EXPECT_GT(reads[0].modified_seconds, 0);

    // Put back for the other way.
    fs::rename(swapped, temp.path() / "docs/new.txt");
    temp.write("docs/swapped.txt", "walked one here!");
    temp.write("docs/grown.txt", "sixteen bytes...");
  }
}

// More files than a batch holds, and a file whose blocks reach past its end, read alike.
TEST(BlockReader, ReadsFullBatchesAndReportsShortBlocks) {
  TempFolder temp;
  std::vector<fs::path> files;
  for (std::size_t i = 0; i < BlockReader::kBatch; ++i)
    files.push_back(
        temp.write("many/" + std::to_string(i) + ".bin", std::string(20, 'a' + i % 26)));
  const auto folder = ContentFolder::open((temp.path() / "many").string());
  ASSERT_TRUE(folder);
  std::vector<std::vector<char>> buffers(files.size());
  std::vector<BlockRead> reads;
  for (std::size_t i = 0; i < files.size(); ++i)
    reads.push_back(head_and_tail(*folder, files[i], 20, buffers[i], 8));
  // Its walked size is right, but its second block asks for bytes the file does not have.
  reads[5].blocks[1] = {16, 8};
  BlockReader reader;
  const auto open_handles = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  const auto handles_before = open_handles();
  reader.read(reads);
  EXPECT_EQ(open_handles(), handles_before);  // every file of the batch closed
  for (std::size_t i = 0; i < reads.size(); ++i) {
    EXPECT_EQ(reads[i].read, i != 5) << i;
    if (i != 5) {
      EXPECT_EQ(std::string(buffers[i].data(), 16), std::string(16, 'a' + i % 26));
    }
  }
  // The same reader goes on with the next batch.
  reader.read(std::span(reads.data(), 3));
  EXPECT_TRUE(reads[0].read && reads[1].read && reads[2].read);
}

}  // namespace
}  // namespace brivantor

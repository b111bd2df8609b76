#pragma once

// A regular file met by a walk, opened to read its content at any offset (a duplicate finder
// reads a head and a tail block before the whole). It is opened only if it is still the file the
// walk met: a name swapped for a link or another file since the listing is refused. Files are
// opened through their folder, held open while its files are read one after another, so that
// each is found by its name rather than by walking its whole path again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "core/expected.h"
#include "platform/file_identity.h"

namespace brivantor::platform {

class ContentFile {
 public:
  ContentFile(ContentFile&& other) noexcept;
  ContentFile& operator=(ContentFile&& other) noexcept;
  ContentFile(const ContentFile&) = delete;
  ContentFile& operator=(const ContentFile&) = delete;
  ~ContentFile();

  // Fills `buffer` from `offset` as far as the file goes; the bytes read (fewer at the end).
  Expected<std::size_t> read_at(std::uint64_t offset, char* buffer, std::size_t size) const;
  std::uint64_t size() const { return size_; }
  std::int64_t modified_seconds() const { return modified_seconds_; }
  std::uint32_t modified_nanoseconds() const { return modified_nanoseconds_; }

 private:
  friend class ContentFolder;
  explicit ContentFile(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = -1;
  std::uint64_t size_ = 0;
  std::int64_t modified_seconds_ = 0;
  std::uint32_t modified_nanoseconds_ = 0;
};

class ContentFolder {
 public:
  // Opens the folder `path` without following a link at its last step.
  static Expected<ContentFolder> open(const std::string& path);
  ContentFolder(ContentFolder&& other) noexcept;
  ContentFolder& operator=(ContentFolder&& other) noexcept;
  ContentFolder(const ContentFolder&) = delete;
  ContentFolder& operator=(const ContentFolder&) = delete;
  ~ContentFolder();

  // Opens the entry `name` (one name, never a path) for reading, without following a link;
  // fails unless it is the regular file `identity`.
  Expected<ContentFile> open_file(const std::string& name, FileIdentity identity) const;

 private:
  friend class BlockReader;
  ContentFolder(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  std::intptr_t handle_ = -1;  // where the system opens files relative to a folder
  std::string path_;           // where it does not
};

// A few blocks of one file met by a walk, to read into `buffer` one after another.
struct BlockRead {
  struct Block {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
  };
  const ContentFolder* folder = nullptr;
  std::string name;
  FileIdentity identity;
  std::uint64_t size = 0;  // as the walk saw it: a file of another size now is not read
  std::array<Block, 2> blocks{};
  std::size_t block_count = 0;
  char* buffer = nullptr;  // room for every block

  // The outcome: opened, checked to be the file the walk met, and every block read whole.
  bool read = false;
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
};

// Reads the blocks of many small files. Where the system can take a batch of opens, reads and
// closes in one call (Linux's io_uring), a batch costs a few calls instead of four for every
// file; elsewhere, or where the system refuses it, files are read one by one. Either way each
// file is opened through its folder without following a link, checked like ContentFolder's
// files before anything is read, and closed. One reader per thread.
class BlockReader {
 public:
  static constexpr std::size_t kBatch = 32;
  BlockReader();
  ~BlockReader();
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // At most kBatch reads at a time.
  void read(std::span<BlockRead> reads);

 private:
  struct Batching;
  std::unique_ptr<Batching> batching_;
};

// The one-by-one way, which every system has.
void read_blocks_one_by_one(std::span<BlockRead> reads);

}  // namespace brivantor::platform

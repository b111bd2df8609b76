#include <liburing.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <tuple>

#include "platform/content_file.h"
#include "platform/linux/content_open.h"
#include "platform/linux/private_folders.h"

namespace brivantor::platform {
namespace {

using linux_side::kContentOpenFlags;

// Room for every block of a full batch in one submission: no request ever finds the ring full.
constexpr unsigned kRingEntries = 2 * BlockReader::kBatch;
static_assert(std::tuple_size_v<decltype(BlockRead::blocks)> == 2, "tags count two blocks a file");

}  // namespace

struct BlockReader::Batching {
  io_uring ring{};

  // Submits what is queued and hands each of the `count` completions to `done` (its tag and
  // result). False when the ring failed; what it had taken is then still reaped.
  bool complete(unsigned count, const std::function<void(std::uint64_t, int)>& done) {
    unsigned reaped = 0;
    bool sound = true;
    while (io_uring_sq_ready(&ring) > 0) {
      const int submitted = io_uring_submit(&ring);
      if (submitted == -EINTR) continue;
      if (submitted <= 0) {
        sound = false;
        break;
      }
    }
    // Only what the kernel took completes; the rest of the queue is never submitted.
    const unsigned taken = sound ? count : count - io_uring_sq_ready(&ring);
    while (reaped < taken) {
      io_uring_cqe* completion = nullptr;
      const int waited = io_uring_wait_cqe(&ring, &completion);
      if (waited == -EINTR) continue;
      if (waited < 0) return false;
      done(io_uring_cqe_get_data64(completion), completion->res);
      io_uring_cqe_seen(&ring, completion);
      ++reaped;
    }
    return sound;
  }
};

BlockReader::BlockReader() {
  auto batching = std::make_unique<Batching>();
  // A system that forbids io_uring (a container's seccomp profile, a sysctl) reads one by one.
  if (io_uring_queue_init(kRingEntries, &batching->ring, 0) == 0) batching_ = std::move(batching);
}

BlockReader::~BlockReader() {
  if (batching_) io_uring_queue_exit(&batching_->ring);
}

void BlockReader::read(std::span<BlockRead> reads) {
  if (!batching_ || reads.size() > kBatch) {
    read_blocks_one_by_one(reads);
    return;
  }
  io_uring& ring = batching_->ring;
  std::array<int, kBatch> handles;
  handles.fill(-1);
  std::array<bool, kBatch> whole{};

  // Every file opened in one go, through its folder.
  unsigned queued = 0;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    BlockRead& read = reads[i];
    read.read = false;
    if (read.folder == nullptr || read.folder->handle_ < 0 ||
        !linux_side::is_single_name(read.name))
      continue;
    io_uring_sqe* entry = io_uring_get_sqe(&ring);
    // Reading for a comparison is no use of the file: its access time stays where allowed.
    io_uring_prep_openat(entry, static_cast<int>(read.folder->handle_), read.name.c_str(),
                         kContentOpenFlags | O_NOATIME, 0);
    io_uring_sqe_set_data64(entry, i);
    ++queued;
  }
  std::array<int, kBatch> opened;
  opened.fill(-EBADF);
  bool sound =
      batching_->complete(queued, [&](std::uint64_t i, int result) { opened[i] = result; });

  // Checked one by one, before any byte is read: the regular file the walk met, of its size.
  unsigned reads_queued = 0;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    BlockRead& read = reads[i];
    int handle = opened[i];
    if (handle == -EPERM && read.folder != nullptr) {  // another's file: its access time moves
      handle =
          ::openat(static_cast<int>(read.folder->handle_), read.name.c_str(), kContentOpenFlags);
    }
    if (handle < 0) continue;
    handles[i] = handle;
    struct stat info {};
    if (fstat(handle, &info) != 0 || linux_side::refusal_of(info, read.identity) != nullptr ||
        static_cast<std::uint64_t>(info.st_size) != read.size) {
      continue;
    }
    read.modified_seconds = info.st_mtim.tv_sec;
    read.modified_nanoseconds = static_cast<std::uint32_t>(info.st_mtim.tv_nsec);
    whole[i] = true;
    char* into = read.buffer;
    for (std::size_t b = 0; b < std::min(read.block_count, read.blocks.size()); ++b) {
      io_uring_sqe* entry = io_uring_get_sqe(&ring);
      io_uring_prep_read(entry, handle, into, read.blocks[b].length, read.blocks[b].offset);
      io_uring_sqe_set_data64(entry, i * 2 + b);
      into += read.blocks[b].length;
      ++reads_queued;
    }
  }
  if (sound) {
    sound = batching_->complete(reads_queued, [&](std::uint64_t tag, int result) {
      const std::size_t i = tag / 2;
      if (result < 0 || static_cast<std::uint32_t>(result) != reads[i].blocks[tag % 2].length)
        whole[i] = false;
    });
  }

  // Every opened file closed in one go.
  std::array<bool, kBatch> closed{};
  unsigned closes_queued = 0;
  for (std::size_t i = 0; i < reads.size() && sound; ++i) {
    if (handles[i] < 0) continue;
    io_uring_sqe* entry = io_uring_get_sqe(&ring);
    io_uring_prep_close(entry, handles[i]);
    io_uring_sqe_set_data64(entry, i);
    ++closes_queued;
  }
  if (sound) {
    sound = batching_->complete(closes_queued, [&](std::uint64_t i, int) { closed[i] = true; });
  }

  if (!sound) {
    // The ring failed part way: what it did not close is closed here (never twice: another
    // thread may already hold the number), and the batch is read again the plain way, as is
    // everything after it.
    for (std::size_t i = 0; i < reads.size(); ++i)
      if (handles[i] >= 0 && !closed[i]) ::close(handles[i]);
    io_uring_queue_exit(&ring);
    batching_.reset();
    read_blocks_one_by_one(reads);
    return;
  }
  for (std::size_t i = 0; i < reads.size(); ++i) reads[i].read = whole[i];
}

}  // namespace brivantor::platform

#include "commands/duplicates/duplicate_search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <limits>
#include <optional>
#include <span>
#include <thread>
#include <tuple>

#include "commands/duplicates/content_hash.h"
#include "platform/content_file.h"

namespace brivantor {
namespace {

enum class Read : std::uint8_t { Not, Sampled, Whole, Failed };

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// A modification time as one count of nanoseconds, which spans the years 1678 to 2262: held in
// 8 bytes instead of 12, since every candidate carries one. A time outside (only a forged one
// can be) is held at the nearest end.
std::int64_t nanoseconds_of(std::int64_t seconds, std::uint32_t nanoseconds) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / kNanosecondsPerSecond;
  return std::clamp(seconds, -kLimit, kLimit) * kNanosecondsPerSecond +
         static_cast<std::int64_t>(std::min<std::uint32_t>(nanoseconds, kNanosecondsPerSecond - 1));
}

FoundCopy found_copy(std::string path, std::int64_t modified) {
  std::int64_t seconds = modified / kNanosecondsPerSecond;
  std::int64_t nanoseconds = modified % kNanosecondsPerSecond;
  if (nanoseconds < 0) {
    nanoseconds += kNanosecondsPerSecond;
    --seconds;
  }
  return {std::move(path), seconds, static_cast<std::uint32_t>(nanoseconds)};
}

// What was learnt of a candidate by reading it.
struct ReadFacts {
  ContentHash hash;  // of the sample, then of the whole content
  std::int64_t modified = 0;
};

// Side by side, each file's facts and how far it was read, a few bytes a candidate.
struct Candidates {
  std::deque<WalkedFile> files;
  std::vector<ReadFacts> facts;
  std::vector<Read> reads;
};

// The folders a reading thread read from last, kept open: in disk order, files mostly follow one
// another within a folder, which is then opened once instead of walked to again for every file.
class FoldersInHand {
 public:
  // The folder `index` at `path`, opened now unless in hand; nullptr when it cannot be opened.
  const platform::ContentFolder* get(std::uint32_t index, std::string_view path) {
    for (const auto& [held, folder] : held_)
      if (held == index) return folder ? &*folder : nullptr;
    auto opened = platform::ContentFolder::open(std::string(path));
    held_.emplace_back(index, opened ? std::optional(std::move(*opened)) : std::nullopt);
    return held_.back().second ? &*held_.back().second : nullptr;
  }

  // Between batches (never during one, whose reads point at the folders): lets go of all but the
  // folder met last, where the next batch most likely goes on.
  void trim() {
    if (held_.size() > kMostHeld) held_.erase(held_.begin(), held_.end() - 1);
  }

 private:
  static constexpr std::size_t kMostHeld = 8;
  // A deque keeps the folders where they are as more are added.
  std::deque<std::pair<std::uint32_t, std::optional<platform::ContentFolder>>> held_;
};

// What a reading thread keeps from one batch to the next.
struct ReadingThread {
  FoldersInHand folders;
  platform::BlockReader blocks;
  std::vector<char> buffer;
};

// Runs `work` on the indices of `order`, `batch` neighbours at a time, spread over `workers`
// threads.
void for_each_parallel(
    const std::vector<std::uint32_t>& order, std::size_t workers, std::size_t batch,
    const std::function<bool()>& cancelled,
    const std::function<void(std::span<const std::uint32_t>, ReadingThread&)>& work) {
  std::atomic<std::size_t> next{0};
  const auto run = [&] {
    ReadingThread thread;
    for (std::size_t at = next.fetch_add(batch); at < order.size(); at = next.fetch_add(batch)) {
      if (cancelled && cancelled()) return;
      const std::size_t count = std::min(batch, order.size() - at);
      work(std::span<const std::uint32_t>(order.data() + at, count), thread);
      thread.folders.trim();
    }
  };
  std::vector<std::jthread> threads;
  for (std::size_t i = 1; i < workers; ++i) threads.emplace_back(run);
  run();
}

std::size_t worker_count(std::size_t asked) {
  if (asked != 0) return asked;
  return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

bool same_file(const WalkedFile& a, const WalkedFile& b) {
  return a.device == b.device && a.inode == b.inode;
}

// Of the names of one file, the first by path stands for it, whatever order the threads of the
// walk met them in: the same tree gives the same answer every time.
void first_name_first(const WalkedFiles& found, std::deque<WalkedFile>& walked) {
  for (std::size_t begin = 0; begin < walked.size();) {
    std::size_t end = begin + 1;
    while (end < walked.size() && same_file(walked[begin], walked[end])) ++end;
    if (end - begin > 1) {
      const auto first = std::min_element(walked.begin() + static_cast<std::ptrdiff_t>(begin),
                                          walked.begin() + static_cast<std::ptrdiff_t>(end),
                                          [&](const WalkedFile& a, const WalkedFile& b) {
                                            return found.path_of(a) < found.path_of(b);
                                          });
      std::iter_swap(walked.begin() + static_cast<std::ptrdiff_t>(begin), first);
    }
    begin = end;
  }
}

// Files of a size that no other file has cannot be duplicates; two names of one file are one.
// The walk's list is narrowed where it stands, so that it is never held twice.
Candidates same_size_files(WalkedFiles& found) {
  std::deque<WalkedFile>& walked = found.files;
  const auto key = [](const WalkedFile& f) { return std::tie(f.size, f.device, f.inode); };
  std::sort(walked.begin(), walked.end(),
            [&](const WalkedFile& a, const WalkedFile& b) { return key(a) < key(b); });
  first_name_first(found, walked);
  walked.erase(std::unique(walked.begin(), walked.end(), same_file), walked.end());
  std::size_t kept = 0;
  std::size_t begin = 0;
  for (std::size_t at = 1; at <= walked.size(); ++at) {
    if (at < walked.size() && walked[at].size == walked[begin].size) continue;
    if (at - begin >= 2) {
      std::move(walked.begin() + static_cast<std::ptrdiff_t>(begin),
                walked.begin() + static_cast<std::ptrdiff_t>(at),
                walked.begin() + static_cast<std::ptrdiff_t>(kept));
      kept += at - begin;
    }
    begin = at;
  }
  walked.erase(walked.begin() + static_cast<std::ptrdiff_t>(kept), walked.end());
  // Held in the order they are read, so that reading goes through the list from end to end
  // instead of jumping about it for every file.
  std::sort(walked.begin(), walked.end(), [](const WalkedFile& a, const WalkedFile& b) {
    return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
  });
  Candidates candidates{std::move(walked), {}, {}};
  candidates.facts.resize(candidates.files.size());
  candidates.reads.resize(candidates.files.size(), Read::Not);
  return candidates;
}

// The indices of `candidates` to read, in the order of the files on disk (the candidates' own).
std::vector<std::uint32_t> disk_order(const Candidates& candidates,
                                      const std::function<bool(std::uint32_t)>& wanted) {
  std::size_t count = 0;
  for (std::uint32_t i = 0; i < candidates.files.size(); ++i) count += wanted(i) ? 1 : 0;
  std::vector<std::uint32_t> order;
  order.reserve(count);
  for (std::uint32_t i = 0; i < candidates.files.size(); ++i)
    if (wanted(i)) order.push_back(i);
  return order;
}

// Candidates read so far, sorted so that equal (size, hash) sit side by side.
std::vector<std::uint32_t> by_content(const Candidates& candidates, Read wanted) {
  std::vector<std::uint32_t> order;
  order.reserve(static_cast<std::size_t>(
      std::count(candidates.reads.begin(), candidates.reads.end(), wanted)));
  for (std::uint32_t i = 0; i < candidates.files.size(); ++i)
    if (candidates.reads[i] == wanted) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::tie(candidates.files[a].size, candidates.facts[a].hash) <
           std::tie(candidates.files[b].size, candidates.facts[b].hash);
  });
  return order;
}

class Stages {
 public:
  Stages(const WalkedFiles& walked, Candidates& candidates, const DuplicateSearchHooks& hooks,
         std::size_t workers)
      : walked_(walked), candidates_(candidates), hooks_(hooks), workers_(workers) {}

  void sample_all() {
    start("sample");
    const auto order = disk_order(candidates_, [](std::uint32_t) { return true; });
    for_each_parallel(order, workers_, platform::BlockReader::kBatch, hooks_.cancelled,
                      [&](std::span<const std::uint32_t> batch, ReadingThread& thread) {
                        sample(batch, thread);
                      });
  }

  // Only files whose sample matched another's go on; the rest are let go at once, so that the
  // later stages hold a fraction of what the first look held.
  void drop_unmatched() {
    std::vector<bool> matched(candidates_.files.size(), false);
    for (const Read read : {Read::Whole, Read::Sampled}) {
      const auto read_alike = by_content(candidates_, read);
      for (const auto& [begin, end] : runs_of_two_or_more(read_alike.size(), [&](auto a, auto b) {
             return same(read_alike[a], read_alike[b]);
           })) {
        for (std::size_t at = begin; at < end; ++at) matched[read_alike[at]] = true;
      }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < matched.size(); ++i) {
      if (!matched[i]) continue;
      candidates_.files[kept] = candidates_.files[i];
      candidates_.facts[kept] = candidates_.facts[i];
      candidates_.reads[kept] = candidates_.reads[i];
      ++kept;
    }
    const auto from = static_cast<std::ptrdiff_t>(kept);
    candidates_.files.erase(candidates_.files.begin() + from, candidates_.files.end());
    candidates_.facts.erase(candidates_.facts.begin() + from, candidates_.facts.end());
    candidates_.reads.erase(candidates_.reads.begin() + from, candidates_.reads.end());
    candidates_.facts.shrink_to_fit();
    candidates_.reads.shrink_to_fit();
  }

  // Files whose sample matched another's and that are too large for the sample to be all.
  void read_whole_of_matched() {
    start("content");
    const auto order = disk_order(
        candidates_, [&](std::uint32_t i) { return candidates_.reads[i] == Read::Sampled; });
    for_each_parallel(order, workers_, 1, hooks_.cancelled,
                      [&](std::span<const std::uint32_t> one, ReadingThread& thread) {
                        read_whole(one.front(), thread.folders);
                      });
  }

  // The groups, once every read is done. The candidates are let go before the paths are spelt
  // out, so that the two are never held at once.
  std::vector<DuplicateGroup> take_groups() {
    struct Member {
      WalkedFile file;
      std::int64_t modified;
    };
    std::vector<Member> members;
    std::vector<std::size_t> group_ends;
    {
      const auto whole = by_content(candidates_, Read::Whole);
      const auto runs = runs_of_two_or_more(
          whole.size(), [&](auto a, auto b) { return same(whole[a], whole[b]); });
      std::size_t count = 0;
      for (const auto& [begin, end] : runs) count += end - begin;
      members.reserve(count);
      group_ends.reserve(runs.size());
      for (const auto& [begin, end] : runs) {
        for (std::size_t at = begin; at < end; ++at) {
          members.push_back({candidates_.files[whole[at]], candidates_.facts[whole[at]].modified});
        }
        group_ends.push_back(members.size());
      }
    }
    candidates_ = {};
    std::vector<DuplicateGroup> groups(group_ends.size());
    std::size_t begin = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      DuplicateGroup& group = groups[g];
      group.size = members[begin].file.size;
      group.files.reserve(group_ends[g] - begin);
      for (std::size_t at = begin; at < group_ends[g]; ++at) {
        group.files.push_back(found_copy(walked_.path_of(members[at].file), members[at].modified));
      }
      std::sort(group.files.begin(), group.files.end(),
                [](const FoundCopy& a, const FoundCopy& b) { return a.path < b.path; });
      begin = group_ends[g];
    }
    std::sort(groups.begin(), groups.end(), answered_before);
    return groups;
  }

  std::uint64_t unreadable() const { return unreadable_.load(); }

 private:
  bool same(std::uint32_t a, std::uint32_t b) const {
    return candidates_.files[a].size == candidates_.files[b].size &&
           candidates_.facts[a].hash == candidates_.facts[b].hash;
  }

  void start(std::string_view stage) {
    stage_ = stage;
    files_ = 0;
    bytes_ = 0;
    report();
  }

  void report() {
    if (hooks_.progress) hooks_.progress(stage_, files_.load(), bytes_.load());
  }

  void failed(std::uint32_t i) {
    candidates_.reads[i] = Read::Failed;
    unreadable_.fetch_add(1, std::memory_order_relaxed);
  }

  // A file that changed size since the walk is no longer the file that was grouped.
  std::optional<platform::ContentFile> open(std::uint32_t i, FoldersInHand& folders) {
    const WalkedFile& file = candidates_.files[i];
    const platform::ContentFolder* folder = folders.get(file.folder, walked_.folders[file.folder]);
    auto opened = folder != nullptr ? folder->open_file(std::string(file.name_view()),
                                                        {walked_.devices[file.device], file.inode})
                                    : Expected<platform::ContentFile>::failure("unreadable folder");
    if (!opened || opened->size() != file.size) {
      failed(i);
      return std::nullopt;
    }
    return std::move(*opened);
  }

  // The first look of a batch of neighbouring files, read together.
  void sample(std::span<const std::uint32_t> batch, ReadingThread& thread) {
    thread.buffer.resize(platform::BlockReader::kBatch * kWholeAtFirstLook);
    std::array<platform::BlockRead, platform::BlockReader::kBatch> reads;
    for (std::size_t k = 0; k < batch.size(); ++k) {
      const WalkedFile& file = candidates_.files[batch[k]];
      platform::BlockRead& read = reads[k];
      read.folder = thread.folders.get(file.folder, walked_.folders[file.folder]);
      read.name.assign(file.name_view());
      read.identity = {walked_.devices[file.device], file.inode};
      read.size = file.size;
      read.buffer = thread.buffer.data() + k * kWholeAtFirstLook;
      plan_sample(read);
    }
    thread.blocks.read(std::span(reads.data(), batch.size()));
    for (std::size_t k = 0; k < batch.size(); ++k) {
      const std::uint32_t i = batch[k];
      const platform::BlockRead& read = reads[k];
      if (!read.read) {
        failed(i);
        continue;
      }
      candidates_.facts[i] = {sample_hash(read),
                              nanoseconds_of(read.modified_seconds, read.modified_nanoseconds)};
      candidates_.reads[i] = read.size <= kWholeAtFirstLook ? Read::Whole : Read::Sampled;
      done(std::min(read.size, kWholeAtFirstLook));
    }
  }

  void read_whole(std::uint32_t i, FoldersInHand& folders) {
    auto file = open(i, folders);
    if (!file) return;
    const auto hash = full_hash(*file, hooks_.cancelled);
    ReadFacts& facts = candidates_.facts[i];
    if (!hash) {
      candidates_.reads[i] = Read::Failed;
      if (!(hooks_.cancelled && hooks_.cancelled())) unreadable_.fetch_add(1);
      return;
    }
    facts.hash = *hash;
    candidates_.reads[i] = Read::Whole;
    done(file->size());
  }

  void done(std::uint64_t bytes) {
    files_.fetch_add(1, std::memory_order_relaxed);
    bytes_.fetch_add(bytes, std::memory_order_relaxed);
    report();
  }

  const WalkedFiles& walked_;
  Candidates& candidates_;
  const DuplicateSearchHooks& hooks_;
  std::size_t workers_;
  std::string_view stage_;
  std::atomic<std::uint64_t> files_{0}, bytes_{0}, unreadable_{0};
};

bool cancelled(const DuplicateSearchHooks& hooks) { return hooks.cancelled && hooks.cancelled(); }

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> runs_of_two_or_more(
    std::size_t count, const std::function<bool(std::size_t, std::size_t)>& same) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t begin = 0;
  for (std::size_t at = 1; at <= count; ++at) {
    if (at == count || !same(begin, at)) {
      if (at - begin >= 2) runs.emplace_back(begin, at);
      begin = at;
    }
  }
  return runs;
}

bool answered_before(const DuplicateGroup& a, const DuplicateGroup& b) {
  if (a.wasted() != b.wasted()) return a.wasted() > b.wasted();
  if (a.size != b.size) return a.size > b.size;
  return a.files.front().path < b.files.front().path;
}

DuplicateSearch find_duplicate_groups(const DuplicateWalkSettings& settings,
                                      const DuplicateSearchHooks& hooks) {
  DuplicateSearch search;
  DuplicateWalkHooks walk_hooks{hooks.cancelled, [&](const WalkProgress& progress) {
                                  if (hooks.progress)
                                    hooks.progress("walk", progress.files.load(),
                                                   progress.bytes.load());
                                }};
  WalkedFiles walked = walk_for_duplicates(settings, walk_hooks);
  search.unreadable = walked.unreadable;
  search.failed_root = walked.failed_root;
  if (search.failed_root) return search;
  if (walked.cancelled || cancelled(hooks)) {
    search.cancelled = true;
    return search;
  }
  if (hooks.progress) hooks.progress("size", walked.files.size(), 0);
  Candidates candidates = same_size_files(walked);
  Stages stages(walked, candidates, hooks, worker_count(settings.workers));
  stages.sample_all();
  if (!cancelled(hooks)) {
    stages.drop_unmatched();
    stages.read_whole_of_matched();
  }
  search.unreadable += stages.unreadable();
  if (cancelled(hooks)) {
    search.cancelled = true;
    return search;
  }
  search.groups = stages.take_groups();
  return search;
}

}  // namespace brivantor

#include "commands/duplicates/duplicate_search.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <tuple>

#include "commands/duplicates/content_hash.h"
#include "platform/content_file.h"

namespace brivantor {
namespace {

enum class Read : std::uint8_t { Not, Sampled, Whole, Failed };

// What was learnt of a candidate by reading it.
struct ReadFacts {
  ContentHash hash;  // of the sample, then of the whole content
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
  Read read = Read::Not;
};

struct Candidates {
  std::vector<WalkedFile> files;
  std::vector<ReadFacts> facts;
};

// Runs `work` on every index of `order`, spread over `workers` threads.
void for_each_parallel(const std::vector<std::uint32_t>& order, std::size_t workers,
                       const std::function<bool()>& cancelled,
                       const std::function<void(std::uint32_t)>& work) {
  std::atomic<std::size_t> next{0};
  const auto run = [&] {
    for (std::size_t at = next++; at < order.size(); at = next++) {
      if (cancelled && cancelled()) return;
      work(order[at]);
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

// Files of a size that no other file has cannot be duplicates; two names of one file are one.
Candidates same_size_files(std::deque<WalkedFile>& walked) {
  const auto key = [](const WalkedFile& f) { return std::tie(f.size, f.device, f.inode); };
  std::sort(walked.begin(), walked.end(),
            [&](const WalkedFile& a, const WalkedFile& b) { return key(a) < key(b); });
  walked.erase(std::unique(walked.begin(), walked.end(),
                           [](const WalkedFile& a, const WalkedFile& b) {
                             return a.size == b.size && a.device == b.device && a.inode == b.inode;
                           }),
               walked.end());
  const auto runs = runs_of_two_or_more(walked.size(), [&](std::size_t a, std::size_t b) {
    return walked[a].size == walked[b].size;
  });
  // Reserved to the file, so the copy costs no growth beyond what it keeps.
  std::size_t count = 0;
  for (const auto& [begin, end] : runs) count += end - begin;
  Candidates kept;
  kept.files.reserve(count);
  for (const auto& [begin, end] : runs) {
    kept.files.insert(kept.files.end(), walked.begin() + static_cast<std::ptrdiff_t>(begin),
                      walked.begin() + static_cast<std::ptrdiff_t>(end));
  }
  std::deque<WalkedFile>().swap(walked);
  kept.facts.resize(kept.files.size());
  return kept;
}

// The indices of `candidates` to read, in the order of the files on disk.
std::vector<std::uint32_t> disk_order(const Candidates& candidates,
                                      const std::function<bool(std::uint32_t)>& wanted) {
  std::vector<std::uint32_t> order;
  for (std::uint32_t i = 0; i < candidates.files.size(); ++i)
    if (wanted(i)) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const auto& x = candidates.files[a];
    const auto& y = candidates.files[b];
    return std::tie(x.device, x.inode) < std::tie(y.device, y.inode);
  });
  return order;
}

// Candidates read so far, sorted so that equal (size, hash) sit side by side.
std::vector<std::uint32_t> by_content(const Candidates& candidates, Read wanted) {
  std::vector<std::uint32_t> order;
  for (std::uint32_t i = 0; i < candidates.files.size(); ++i)
    if (candidates.facts[i].read == wanted) order.push_back(i);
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
    for_each_parallel(order, workers_, hooks_.cancelled, [&](std::uint32_t i) { sample(i); });
  }

  // Files whose sample matched another's and that are too large for the sample to be all.
  void read_whole_of_matched() {
    const auto sampled = by_content(candidates_, Read::Sampled);
    std::vector<bool> wanted(candidates_.files.size(), false);
    for (const auto& [begin, end] : runs_of_two_or_more(
             sampled.size(), [&](auto a, auto b) { return same(sampled[a], sampled[b]); })) {
      for (std::size_t at = begin; at < end; ++at) wanted[sampled[at]] = true;
    }
    start("content");
    const auto order = disk_order(candidates_, [&](std::uint32_t i) { return wanted[i]; });
    for_each_parallel(order, workers_, hooks_.cancelled, [&](std::uint32_t i) { read_whole(i); });
  }

  std::vector<DuplicateGroup> groups() const {
    const auto whole = by_content(candidates_, Read::Whole);
    std::vector<DuplicateGroup> groups;
    for (const auto& [begin, end] : runs_of_two_or_more(
             whole.size(), [&](auto a, auto b) { return same(whole[a], whole[b]); })) {
      DuplicateGroup group;
      group.size = candidates_.files[whole[begin]].size;
      for (std::size_t at = begin; at < end; ++at) {
        const auto& facts = candidates_.facts[whole[at]];
        group.files.push_back({walked_.path_of(candidates_.files[whole[at]]),
                               facts.modified_seconds, facts.modified_nanoseconds});
      }
      std::sort(group.files.begin(), group.files.end(),
                [](const FoundCopy& a, const FoundCopy& b) { return a.path < b.path; });
      groups.push_back(std::move(group));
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

  std::optional<platform::ContentFile> open(std::uint32_t i) {
    const WalkedFile& file = candidates_.files[i];
    auto opened = platform::ContentFile::open(walked_.path_of(file),
                                              {walked_.devices[file.device], file.inode});
    // A file that changed size since the walk is no longer the file that was grouped.
    if (!opened || opened->size() != file.size) {
      candidates_.facts[i].read = Read::Failed;
      unreadable_.fetch_add(1, std::memory_order_relaxed);
      return std::nullopt;
    }
    return std::move(*opened);
  }

  void sample(std::uint32_t i) {
    auto file = open(i);
    if (!file) return;
    ReadFacts& facts = candidates_.facts[i];
    facts.modified_seconds = file->modified_seconds();
    facts.modified_nanoseconds = file->modified_nanoseconds();
    const auto hash = sample_hash(*file);
    if (!hash) {
      facts.read = Read::Failed;
      unreadable_.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    facts.hash = *hash;
    facts.read = file->size() <= kWholeAtFirstLook ? Read::Whole : Read::Sampled;
    done(std::min(file->size(), kWholeAtFirstLook));
  }

  void read_whole(std::uint32_t i) {
    auto file = open(i);
    if (!file) return;
    const auto hash = full_hash(*file, hooks_.cancelled);
    ReadFacts& facts = candidates_.facts[i];
    if (!hash) {
      facts.read = Read::Failed;
      if (!(hooks_.cancelled && hooks_.cancelled())) unreadable_.fetch_add(1);
      return;
    }
    facts.hash = *hash;
    facts.read = Read::Whole;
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
  if (walked.cancelled || cancelled(hooks)) {
    search.cancelled = true;
    return search;
  }
  if (hooks.progress) hooks.progress("size", walked.files.size(), 0);
  Candidates candidates = same_size_files(walked.files);
  Stages stages(walked, candidates, hooks, worker_count(settings.workers));
  stages.sample_all();
  if (!cancelled(hooks)) stages.read_whole_of_matched();
  search.unreadable += stages.unreadable();
  if (cancelled(hooks)) {
    search.cancelled = true;
    return search;
  }
  search.groups = stages.groups();
  return search;
}

}  // namespace brivantor

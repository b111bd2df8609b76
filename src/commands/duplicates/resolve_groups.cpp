#include "commands/duplicates/resolve_groups.h"

#include <set>
#include <utility>

#include "commands/keep/keep_list.h"
#include "core/hex_text.h"
#include "core/json.h"
#include "platform/file_handles.h"
#include "platform/trash.h"

namespace brivantor {
namespace {

using platform::FileFacts;
using platform::FileIdentity;
using platform::OpenFile;
using platform::OpenFolder;

constexpr std::size_t kCompareBlock = std::size_t{1} << 18;
constexpr std::size_t kMaxTemporaryStem = 180;

// A regular file opened by its path, one folder at a time, never through a link.
struct Opened {
  OpenFolder parent;
  std::string name;
  OpenFile file;
  FileFacts facts;
};

Expected<Opened> open_regular(const std::string& path) {
  std::string name;
  auto parent = platform::open_parent_folder(path, name);
  if (!parent) return Expected<Opened>::failure(parent.error());
  auto file = parent->open_file(name);
  if (!file) return Expected<Opened>::failure(file.error());
  auto facts = file->facts();
  if (!facts) return Expected<Opened>::failure(facts.error());
  return Opened{std::move(*parent), std::move(name), std::move(*file), *facts};
}

std::optional<FileIdentity> identity_of(const std::string& path) {
  auto opened = open_regular(path);
  if (!opened) return std::nullopt;
  return opened->facts.identity;
}

// Whether both open files hold the same bytes; nothing when one cannot be read.
std::optional<bool> same_bytes(OpenFile& a, OpenFile& b, std::uint64_t size) {
  std::string left(kCompareBlock, '\0');
  std::string right(kCompareBlock, '\0');
  std::uint64_t compared = 0;
  for (;;) {
    const auto got_a = a.read(left.data(), left.size());
    if (!got_a) return std::nullopt;
    std::size_t got_b = 0;
    while (got_b < *got_a) {
      const auto more = b.read(right.data() + got_b, *got_a - got_b);
      if (!more) return std::nullopt;
      if (*more == 0) return false;
      got_b += *more;
    }
    if (*got_a == 0) {
      char extra = 0;
      const auto tail = b.read(&extra, 1);
      return tail && *tail == 0 && compared == size;
    }
    if (left.compare(0, *got_a, right, 0, *got_a) != 0) return false;
    compared += *got_a;
  }
}

FileOutcome failed(const std::string& path, std::string error) {
  return {path, "failed", std::move(error), 0};
}

// The file is still the one that was compared, at the same name.
bool still_there(const Opened& file) {
  const auto now = file.parent.entry_facts(file.name);
  return now && now->identity == file.facts.identity;
}

FileOutcome replace_by_link(const std::string& path, Opened& file, const Opened& kept,
                            const AfterLink& after_link) {
  if (file.facts.identity.device != kept.facts.identity.device) {
    return failed(path, "the copy that stays is on another file system");
  }
  // A link gives the file the kept copy's owner and rights: only where they are the same already.
  if (file.facts.owner != kept.facts.owner || file.facts.group != kept.facts.group ||
      file.facts.mode != kept.facts.mode) {
    return failed(path, "the copies have different owners or permissions");
  }
  const auto random = platform::random_bytes(6);
  if (!random) return failed(path, random.error());
  const std::string temporary =
      "." + file.name.substr(0, kMaxTemporaryStem) + ".brivantor-link-" +
      hex_text(reinterpret_cast<const unsigned char*>(random->data()), random->size());
  if (auto linked = file.parent.link(kept.parent, kept.name, temporary); !linked) {
    return failed(path, linked.error());
  }
  const auto made = file.parent.entry_facts(temporary);
  if (!made || made->identity != kept.facts.identity) {
    file.parent.remove(temporary);
    return failed(path, "the copy that stays was replaced");
  }
  if (after_link && !after_link(temporary)) return failed(path, "interrupted");
  if (!still_there(file)) {
    file.parent.remove(temporary);
    return failed(path, "the file was replaced");
  }
  const auto moved = file.parent.move(temporary, file.parent, file.name, true);
  if (moved.result != platform::MoveResult::Moved) {
    file.parent.remove(temporary);
    return failed(path, moved.error);
  }
  file.parent.sync();
  return {path, "linked", {}, file.facts.size};
}

FileOutcome act(const std::string& path, ResolveAction action, Opened& file, const Opened& kept,
                const platform::OpenFiles& in_use, const AfterLink& after_link) {
  switch (action) {
    case ResolveAction::Trash: {
      const auto trashed = platform::move_to_trash(path, in_use, file.facts.identity);
      if (!trashed) return failed(path, trashed.error());
      return {path, "trashed", {}, trashed->size};
    }
    case ResolveAction::Delete: {
      if (in_use.contains(file.facts.identity)) {
        return failed(path, "the file is in use by another process");
      }
      if (!still_there(file)) return failed(path, "the file was replaced");
      if (auto removed = file.parent.remove(file.name); !removed) {
        return failed(path, removed.error());
      }
      return {path, "deleted", {}, file.facts.size};
    }
    case ResolveAction::Hardlink:
      return replace_by_link(path, file, kept, after_link);
  }
  return failed(path, "unknown action");
}

FileOutcome resolve_file(const std::string& path, const ResolveGroup& group, const Opened& kept,
                         const platform::OpenFiles& in_use, const AfterLink& after_link) {
  auto file = open_regular(path);
  if (!file) return failed(path, file.error());
  if (file->facts.identity == kept.facts.identity) return {path, "same_file", {}, 0};
  if (file->facts.size != kept.facts.size) return {path, "changed", {}, 0};
  auto kept_again = kept.parent.open_file(kept.name);
  if (!kept_again) return failed(path, kept_again.error());
  const auto same = same_bytes(file->file, *kept_again, kept.facts.size);
  if (!same) return failed(path, "the file could not be read");
  if (!*same) return {path, "changed", {}, 0};
  return act(path, group.action, *file, kept, in_use, after_link);
}

}  // namespace

Status check_request(const std::vector<ResolveGroup>& groups) {
  std::set<std::pair<std::uint64_t, std::uint64_t>> kept;
  for (std::size_t at = 0; at < groups.size(); ++at) {
    const std::string where = "group " + std::to_string(at + 1) + ": ";
    if (groups[at].files.empty()) continue;
    if (groups[at].keep.empty()) return Status::failure(where + "no copy is kept");
    for (const std::string& path : groups[at].keep) {
      const auto identity = identity_of(path);
      if (!identity)
        return Status::failure(where + "the copy that stays is gone: " + utf8_lossy(path));
      kept.insert({identity->device, identity->inode});
    }
  }
  for (std::size_t at = 0; at < groups.size(); ++at) {
    for (const std::string& path : groups[at].files) {
      const auto identity = identity_of(path);
      if (identity && kept.contains({identity->device, identity->inode})) {
        return Status::failure("group " + std::to_string(at + 1) +
                               ": a copy that stays would be acted on: " + utf8_lossy(path));
      }
    }
  }
  return {};
}

std::vector<GroupOutcome> resolve_groups(const std::vector<ResolveGroup>& groups,
                                         const platform::OpenFiles& in_use,
                                         const AfterLink& after_link) {
  std::vector<GroupOutcome> outcomes;
  for (const ResolveGroup& group : groups) {
    GroupOutcome outcome{group.action, {}};
    auto kept = group.keep.empty() ? Expected<Opened>::failure("no copy is kept")
                                   : open_regular(group.keep.front());
    for (const std::string& path : group.files) {
      if (is_kept(path)) {
        outcome.files.push_back(failed(path, std::string(kKeptPathError)));
        continue;
      }
      outcome.files.push_back(kept ? resolve_file(path, group, *kept, in_use, after_link)
                                   : failed(path, kept.error()));
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

}  // namespace brivantor

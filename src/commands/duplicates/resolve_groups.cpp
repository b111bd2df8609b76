#include "commands/duplicates/resolve_groups.h"

#include <deque>
#include <set>
#include <utility>

#include "commands/duplicates/link_names.h"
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
constexpr std::string_view kKeptChanged = "kept copy changed";

// A regular file opened by its path, one folder at a time, never through a link.
struct Opened {
  OpenFolder parent;
  std::string name;
  OpenFile file;
  FileFacts facts;
};

// The space a name's removal gives back, as df sees it: what the file system reserved for the
// file, once its last name goes.
std::uint64_t freed_by_removing(const platform::FileFacts& facts) {
  return facts.links <= 1 ? facts.allocated : 0;
}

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

FileOutcome failed(const std::string& path, std::string error, ErrorCode code = ErrorCode::Failed) {
  return {path, "failed", std::move(error), 0,
          code == ErrorCode::Failed ? std::string() : std::string(error_code_name(code))};
}

FileOutcome kept_changed(const std::string& path) {
  return failed(path, std::string(kKeptChanged), ErrorCode::KeptChanged);
}

bool same_version(const FileFacts& a, const FileFacts& b) {
  return a.identity == b.identity && a.size == b.size && a.modified_seconds == b.modified_seconds &&
         a.modified_nanoseconds == b.modified_nanoseconds;
}

// The file is still the one that was examined: its name leads to it, unchanged, and it is still
// named (a file whose last name went is gone, even while held open).
bool unchanged(const Opened& file) {
  const auto named = file.parent.entry_facts(file.name);
  if (!named || !same_version(*named, file.facts)) return false;
  const auto held = file.file.facts();
  return held && same_version(*held, file.facts) && held->links >= 1;
}

// Names in the form of a link's temporary name, per folder, listed once per request.
class TemporaryNames {
 public:
  std::vector<std::string>& in(const OpenFolder& folder) {
    const auto facts = folder.facts();
    const FileIdentity id = facts ? facts->identity : FileIdentity{};
    for (auto& [listed_id, names] : listed_)
      if (facts && listed_id == id) return names;
    std::vector<std::string> names;
    for (std::string& name : folder.names())
      if (name.find(kTemporaryLinkMark) != std::string::npos) names.push_back(std::move(name));
    listed_.emplace_back(id, std::move(names));
    return listed_.back().second;
  }

 private:
  std::deque<std::pair<FileIdentity, std::vector<std::string>>> listed_;
};

// Removes the links a stopped run left beside `file` under a temporary name: only names of that
// exact form whose file is the copy that stays, while that copy keeps its own name.
void remove_left_links(const Opened& file, const Opened& kept, TemporaryNames& temporaries) {
  auto& names = temporaries.in(file.parent);
  for (auto at = names.begin(); at != names.end();) {
    const auto facts = is_temporary_link_name(*at, file.name) && *at != kept.name
                           ? file.parent.entry_facts(*at)
                           : std::nullopt;
    if (facts && facts->kind == platform::EntryKind::File &&
        facts->identity == kept.facts.identity && unchanged(kept) && file.parent.remove(*at)) {
      at = names.erase(at);
    } else {
      ++at;
    }
  }
}

FileOutcome replace_by_link(const std::string& path, Opened& file, const Opened& kept,
                            const ResolveHooks& hooks) {
  if (file.facts.identity.device != kept.facts.identity.device) {
    return failed(path, "the copy that stays is on another file system");
  }
  // A link gives the file the kept copy's owner and rights: only where they are the same already.
  if (file.facts.owner != kept.facts.owner || file.facts.group != kept.facts.group ||
      file.facts.mode != kept.facts.mode) {
    return failed(path, "the copies have different owners or permissions");
  }
  const auto random = platform::random_bytes(kTemporaryRandomDigits / 2);
  if (!random) return failed(path, random.error());
  const std::string temporary = temporary_link_name(
      file.name, hex_text(reinterpret_cast<const unsigned char*>(random->data()), random->size()));
  if (!unchanged(kept)) return kept_changed(path);
  if (auto linked = file.parent.link(kept.parent, kept.name, temporary); !linked) {
    return failed(path, linked.error());
  }
  const auto made = file.parent.entry_facts(temporary);
  if (!made || made->identity != kept.facts.identity) {
    file.parent.remove(temporary);
    return kept_changed(path);
  }
  if (hooks.after_link && !hooks.after_link(temporary)) return failed(path, "interrupted");
  if (!unchanged(file)) {
    file.parent.remove(temporary);
    return failed(path, "the file was replaced");
  }
  if (!unchanged(kept)) {
    file.parent.remove(temporary);
    return kept_changed(path);
  }
  const auto moved = file.parent.move(temporary, file.parent, file.name, true);
  if (moved.result != platform::MoveResult::Moved) {
    file.parent.remove(temporary);
    return failed(path, moved.error);
  }
  file.parent.sync();
  return {path, "linked", {}, freed_by_removing(file.facts), {}};
}

FileOutcome act(const std::string& path, ResolveAction action, Opened& file, const Opened& kept,
                const platform::OpenFiles& in_use, const ResolveHooks& hooks) {
  switch (action) {
    case ResolveAction::Trash: {
      bool kept_went = false;
      const auto trashed =
          platform::move_to_trash(path, in_use, file.facts.identity, [&]() -> Status {
            if (!unchanged(file)) return Status::failure("the file was replaced");
            if (unchanged(kept)) return {};
            kept_went = true;
            return Status::failure(std::string(kKeptChanged));
          });
      if (kept_went) return kept_changed(path);
      if (!trashed) return failed(path, trashed.error());
      return {path, "trashed", {}, trashed->size, {}};
    }
    case ResolveAction::Delete: {
      if (in_use.contains(file.facts.identity)) {
        return failed(path, "the file is in use by another process");
      }
      if (!unchanged(file)) return failed(path, "the file was replaced");
      if (!unchanged(kept)) return kept_changed(path);
      if (auto removed = file.parent.remove(file.name); !removed) {
        return failed(path, removed.error());
      }
      return {path, "deleted", {}, freed_by_removing(file.facts), {}};
    }
    case ResolveAction::Hardlink:
      return replace_by_link(path, file, kept, hooks);
  }
  return failed(path, "unknown action");
}

struct GroupWork {
  const ResolveGroup& group;
  const Opened& kept;
  const platform::OpenFiles& in_use;
  const ResolveHooks& hooks;
  TemporaryNames& temporaries;
};

FileOutcome resolve_file(const std::string& path, const GroupWork& work) {
  const Opened& kept = work.kept;
  auto file = open_regular(path);
  if (!file) return failed(path, file.error());
  if (file->facts.identity == kept.facts.identity) return {path, "same_file", {}, 0, {}};
  if (!unchanged(kept)) return kept_changed(path);
  remove_left_links(*file, kept, work.temporaries);
  if (file->facts.size != kept.facts.size) return {path, "changed", {}, 0, {}};
  auto kept_again = kept.parent.open_file(kept.name);
  if (!kept_again) return kept_changed(path);
  const auto again = kept_again->facts();
  if (!again || !same_version(*again, kept.facts)) return kept_changed(path);
  const auto same = same_bytes(file->file, *kept_again, kept.facts.size);
  if (!same) return failed(path, "the file could not be read");
  if (!*same) return {path, "changed", {}, 0, {}};
  if (work.hooks.compared) work.hooks.compared(path);
  return act(path, work.group.action, *file, kept, work.in_use, work.hooks);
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
                                         const platform::OpenFiles& in_use, const OwnPlaces& own,
                                         const ResolveHooks& hooks) {
  std::vector<GroupOutcome> outcomes;
  TemporaryNames temporaries;
  for (const ResolveGroup& group : groups) {
    GroupOutcome outcome{group.action, {}};
    auto kept = group.keep.empty() ? Expected<Opened>::failure("no copy is kept")
                                   : open_regular(group.keep.front());
    const bool kept_is_own = !group.keep.empty() && own.holds(group.keep.front());
    bool kept_went = false;
    for (const std::string& path : group.files) {
      if (kept_is_own || own.holds(path)) {
        outcome.files.push_back(failed(path, std::string(kOwnPathError), ErrorCode::OwnFile));
      } else if (is_kept(path)) {
        outcome.files.push_back(failed(path, std::string(kKeptPathError), ErrorCode::Kept));
      } else if (!kept) {
        outcome.files.push_back(failed(path, kept.error()));
      } else if (kept_went) {
        outcome.files.push_back(kept_changed(path));
      } else {
        outcome.files.push_back(resolve_file(path, {group, *kept, in_use, hooks, temporaries}));
        kept_went = outcome.files.back().code == error_code_name(ErrorCode::KeptChanged);
      }
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

}  // namespace brivantor

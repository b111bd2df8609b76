#pragma once

// What each of the helper's jobs takes, as pure functions of names, sizes and times.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivantor::system_helper {

inline constexpr std::int64_t kDaySeconds = 24 * 60 * 60;

// A package the package manager downloaded: "*.deb".
bool is_package_file(std::string_view name);

// A log that rotation has set aside: "*.gz", "*.xz", "*.old", or a number after the last dot
// ("syslog.1", "dpkg.log.12"). The live log ("syslog", "dpkg.log") never is.
bool is_rotated_log(std::string_view name);

// Untouched (not modified) for a day at `now`.
bool older_than_a_day(std::int64_t modified, std::int64_t now);

// A journal file that journalctl's vacuum may remove: archived ("x@<32 hex>-<16 hex>-<16
// hex>.journal") or set aside after a crash ("x@<16 hex>-<16 hex>.journal~"); the active journal
// never is.
struct ArchivedJournal {
  std::string name;
  std::uint64_t usage = 0;     // bytes on disk
  std::uint64_t realtime = 0;  // microseconds since the epoch of its first entry
  std::string seqnum_id;       // empty for a file set aside
  std::uint64_t seqnum = 0;
};
std::optional<ArchivedJournal> archived_journal(std::string_view name, std::uint64_t usage);

// The archived files one folder's vacuum removes, oldest first, as journalctl does: until the
// folder's journals (the active ones' `active_usage` included) use at most `max_use` bytes (0: no
// bound), and every file whose first entry is older than `oldest` microseconds (0: no bound).
std::vector<ArchivedJournal> journal_vacuum(std::vector<ArchivedJournal> files,
                                            std::uint64_t active_usage, std::uint64_t max_use,
                                            std::uint64_t oldest);

// A disabled revision in `snap list --all`.
struct SnapRevision {
  std::string name;
  std::string revision;
};
std::vector<SnapRevision> disabled_snap_revisions(std::string_view listing);

// A count written in decimal digits only, at most `limit`.
std::optional<std::uint64_t> parse_count(std::string_view text, std::uint64_t limit);

}  // namespace brivantor::system_helper

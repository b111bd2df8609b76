#pragma once

// The text of a freedesktop.org `.trashinfo` file, which tells a file manager where a trashed
// file came from and when it was trashed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brivantor::platform::linux_side {

// `path` percent-encoded as every Trash reader expects (RFC 2396): every byte but letters,
// digits, `-_.~` and `/` becomes %XX, so any name, valid UTF-8 or not, survives the round trip.
std::string percent_encoded_path(std::string_view path);

// "[Trash Info]", the original path (absolute for the home Trash, relative to the top folder for
// a file system's own Trash) and the deletion time in local time, without time zone.
std::string trash_info_text(std::string_view original_path, std::int64_t deleted_seconds);

// How many names a file may try in the Trash before it gives up.
inline constexpr int kTrashNameTries = 78;

// The name the file `name` tries at `attempt` (0 first) in the Trash: the name itself (cut to 200
// bytes), then ".2" to ".10" after it as file managers do, then random numbers of 2 digits, 3 and
// so on, four tries for each length, so that a name taken a thousand times over still finds a
// free one within a few tries. `random` is any random number, used from the 11th try on.
std::string trash_name(const std::string& name, int attempt, std::uint64_t random);

// The local date-time of `seconds` as YYYY-MM-DDThh:mm:ss.
std::string local_date_time(std::int64_t seconds);

// The mount points a mountinfo text (/proc/self/mountinfo) lists, each once, octal escapes
// ("\040" for a space) undone.
std::vector<std::string> mount_points_of(std::string_view mountinfo);

}  // namespace brivantor::platform::linux_side

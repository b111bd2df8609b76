#pragma once

// What the junk search reports: the folders each pass starts from, the bounds of its walks and the
// pure rules over a file's path text and name. Nothing here touches the disk.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivantor::junk {

struct Rule {
  std::string_view category;
  std::string_view description;
  bool safe_to_delete;
};

inline constexpr Rule kCacheRule{"cache", "Browser or application cache", true};
inline constexpr Rule kLogRule{"logs", "System or application log file", true};
inline constexpr Rule kTempRule{"temp", "Temporary file", true};
inline constexpr Rule kThumbnailRule{"thumbnails", "Thumbnail cache file", true};
// Files in the trash were put there by the user on purpose; they are shown, never offered as safe.
inline constexpr Rule kTrashRule{"trash", "File in trash/recycle bin", false};

enum class Pass { Cache, Logs, Root, Trash };

// Relative to the root, in this order.
inline constexpr std::array<std::string_view, 7> kCacheFolders{
    "Library/Caches",
    "Library/Application Support/Google/Chrome/Default/Cache",
    "Library/Application Support/Firefox/Profiles",
    "Library/Safari/LocalStorage",
    ".cache",
    "AppData/Local/Temp",
    "AppData/Local/Microsoft/Windows/INetCache"};

// Stands in a folder table for the system's own log folder.
inline constexpr std::string_view kSystemLogFolder = "";

// Relative to the root, in this order, apart from the system's log folder.
inline constexpr std::array<std::string_view, 3> kLogFolders{"Library/Logs", kSystemLogFolder,
                                                             "AppData/Local/Temp"};

// Compared with the lower-case extension preceded by a dot.
inline constexpr std::array<std::string_view, 7> kJunkExtensions{".tmp", ".temp", ".cache", ".bak",
                                                                 ".old", ".dmp",  ".log"};

// Compared with the file name, both in lower case.
inline constexpr std::array<std::string_view, 3> kThumbnailNames{"thumbs.db", ".DS_Store",
                                                                 "desktop.ini"};

// Folder levels below the start folder that are still listed (the start folder is level 0).
inline constexpr int kPassMaxLevel = 5;
inline constexpr int kRootMaxLevel = 8;
// A subfolder is entered only while fewer entries than this have been met in the whole call.
inline constexpr std::uint64_t kDescentBound = 50'000;
// No further folder is listed once more junk files than this have been gathered.
inline constexpr std::size_t kJunkCap = 10'000;
// One progress event every this many entries.
inline constexpr std::uint64_t kProgressInterval = 200;

// The text after the last dot of `name`, when that dot does not open the name.
std::optional<std::string_view> file_extension(std::string_view name);

bool cache_selects(std::string_view path_text);
bool logs_selects(std::string_view path_text);
bool has_junk_extension(std::string_view name);
bool is_thumbnail_name(std::string_view name);

// The rules of `pass` that pick the file, in the order their records are appended (the root pass
// can pick one file twice).
struct Matches {
  std::array<const Rule*, 2> rules{};
  std::size_t count = 0;
};
Matches matching_rules(Pass pass, std::string_view path_text, std::string_view name);

// The folder where a pass starts: `folder` itself when absolute, else below `root`. Nothing when
// it would lie below an empty root, which names no folder.
std::optional<std::string> pass_folder(std::string_view root, std::string_view folder);

}  // namespace brivantor::junk

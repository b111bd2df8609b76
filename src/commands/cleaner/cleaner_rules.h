#pragma once

// What each cleaning category selects: the tables and the pure rules over a file's path and name.
// Nothing here touches the disk.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/cleaner/cleaner_folders.h"

namespace brivantor::cleaning {

enum class Selection {
  EveryFile,  // browser caches
  Filtered,   // temporary files and application caches
  Logs,       // log files
};

// The folders a category starts from, read afresh at each call (see cleaner_folders.h).
using FolderProvider = std::vector<std::string> (*)();

// The console lines of a category's clean: "<start><folder count><start_end>", then
// "<done><counts>" unless `done` is empty.
struct CleanLines {
  std::string_view start;
  std::string_view start_end;
  std::string_view done;
};

// Everything that tells one cleaning category from another.
struct Category {
  std::string_view key;
  std::string_view description;
  std::string_view icon;
  Selection selection;
  FolderProvider folders;
  std::string_view operation;  // the clean's own name in its answer
  bool remove_emptied_folders;
  bool announce_missing;  // a folder that does not exist still gets its "Cleaning:" line
  CleanLines lines;
  // Folders cleaned as well with the same selection, without lines of their own.
  FolderProvider extra_pass = nullptr;
  // The screens that show and clean the category: "system" (the Cleaner screen), "browser" (the
  // Browser screen). The schedules and the command line take every category.
  std::array<std::string_view, 2> groups = {};
  // The page's text keys of the category's name and of what it holds (empty: the description).
  std::string_view title_key = {};
  std::string_view description_key = {};
};

// In scan order.
inline constexpr std::array<Category, 4> kCategories{{
    {"temp",
     "System temp directories",
     "\U0001F5D1\uFE0F",
     Selection::Filtered,
     get_temp_dirs,
     "clean_temp_files",
     true,
     true,
     {"🧹 Cleaning temp files from ", " directories (RECURSIVE)", "✅ Temp files cleaned: "},
     nullptr,
     {"system"},
     "categories.temp",
     ""},
    {"browser",
     "Chrome, Firefox, Safari",
     "\U0001F310",
     Selection::EveryFile,
     get_browser_cache_dirs,
     "clean_browser_cache",
     true,
     false,
     {"🌐 Cleaning browser cache from ", " directories", "✅ Browser cache cleaned: "},
     nullptr,
     {"browser"},
     "categories.browser",
     "browser.browserAbout"},
    // Logs kept anywhere in the application data go as well.
    {"logs",
     "Old system logs",
     "\U0001F4DD",
     Selection::Logs,
     get_log_dirs,
     "clean_log_files",
     false,
     false,
     {"📝 Cleaning log files from ", " directories (RECURSIVE)", "✅ Log files cleaned: "},
     get_app_cache_dirs,
     {"system"},
     "categories.logs",
     ""},
    {"cache",
     "Application caches",
     "\U0001F4BE",
     Selection::Filtered,
     get_app_cache_dirs,
     "clean_app_cache",
     false,
     true,
     {"💾 Cleaning app cache from ", " directories (RECURSIVE)", ""},
     nullptr,
     // Browsers keep their caches among the applications' caches: both screens clean them.
     {"system", "browser"},
     "categories.cache",
     "browser.cacheAbout"},
}};

// The row of `key`, which must be one of the keys above.
const Category& category_row(std::string_view key);
// The row of `key`, when there is one.
const Category* find_category(std::string_view key);
// Every key, in scan order.
std::vector<std::string> category_keys();
// Every key, in scan order, joined by ", " (for help texts).
std::string category_keys_text();

// Matched as plain substrings of the lower-case path (ASCII case folding); "/" only matches a "/"
// in the path.
inline constexpr std::array<std::string_view, 10> kProtectedFragments{".app/",
                                                                      "system",
                                                                      "kernel",
                                                                      "library/preferences",
                                                                      "library/application support",
                                                                      ".framework",
                                                                      "bin/",
                                                                      "sbin/",
                                                                      "usr/bin",
                                                                      "usr/sbin"};

// Compared case-sensitively with the end of the file name.
inline constexpr std::array<std::string_view, 6> kCleanableExtensions{".tmp", ".temp", ".cache",
                                                                      ".bak", ".old",  ".log"};

// Matched in the lower-case path only where no letter follows, so "Temp/x.dat", "GPUCache/data_1"
// and "cache2/entries" count while "Templates/Normal.dotm" and "temperature-log.csv" do not.
inline constexpr std::array<std::string_view, 3> kCleanableWords{"cache", "temp", "tmp"};

// The name of every database file's neighbours: a LevelDB folder (site storage, sessions,
// extension state of every Chromium-based browser and Electron application) keeps its write-ahead
// log as "000003.log" beside these, and losing it loses the user's data.
inline constexpr std::string_view kDatabaseCurrentName = "CURRENT";
inline constexpr std::string_view kDatabaseManifestPrefix = "MANIFEST-";

// True when one of the cleanable words occurs in the path, compared in lower case, without a
// letter right after it. Bytes of non-ASCII characters count as letters, so a word never matches
// inside a longer one.
bool contains_cleanable_word(std::string_view path);

// The part of `path_text` in which cleanable words count: below the user's home folder when the
// path lies inside it, else the whole path. An account named "tmp" or "cache" must not make every
// file of its application data cleanable.
std::string_view word_scope(std::string_view path_text, std::string_view home_text);

// `path_text` is the UTF-8 path text, `name` the file name (empty when it is not valid UTF-8),
// `home_text` the home folder's path text (empty when unknown).
bool filtered_selection(std::string_view path_text, std::string_view name,
                        std::string_view home_text = {});
bool log_selection(std::string_view path_text, std::string_view name);

// Whether a folder holding these entry names is a database folder.
bool names_mark_database(const std::vector<std::string>& names);

// The selection of `selection` for one file; files of a database folder are never selected.
bool selects(Selection selection, std::string_view path_text, std::string_view name,
             bool in_database_folder, std::string_view home_text = {});

// The file name as exact text, or the empty text when it is not valid UTF-8.
std::string_view name_text(std::string_view raw_name);

// The path as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string path_text(std::string_view raw_path);

}  // namespace brivantor::cleaning

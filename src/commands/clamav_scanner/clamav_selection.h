#pragma once

// Which files a folder signature scan looks at: everything, or a smart choice of risky types
// and places.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"

namespace brivantor {

// What a smart scan looks at on one system: the risky extensions, the folders below the home
// where downloads and start-up items land, and whether a program is also known by its first bytes
// (where programs need no extension).
struct SmartChoice {
  std::span<const std::string_view> extensions;
  std::span<const std::string_view> folders;
  bool programs_by_first_bytes = false;
};

inline constexpr std::array<std::string_view, 21> kWindowsSmartExtensions = {
    "exe", "msi", "bat", "cmd", "ps1", "vbs", "js",   "scr",  "pif",  "com", "dll",
    "jar", "zip", "rar", "7z",  "cab", "iso", "docm", "xlsm", "pptm", "pdf"};

inline constexpr std::array<std::string_view, 5> kWindowsSmartFolders = {
    "Downloads", "Desktop", "Documents", "AppData/Local/Temp",
    "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup"};

// Windows programs and documents still arrive here (and are passed on); to them come this
// system's packages, installers, launchers and scripts, Office documents that carry macros, and
// the archives that wrap any of them.
inline constexpr auto kLinuxSmartExtensions = std::to_array<std::string_view>(
    {"exe",     "msi",  "bat",     "cmd",  "ps1",  "vbs",  "js",       "scr",  "pif",  "com",
     "dll",     "pdf",  "sh",      "bash", "run",  "bin",  "appimage", "deb",  "rpm",  "snap",
     "flatpak", "jar",  "desktop", "docm", "dotm", "xlsm", "xltm",     "xlam", "xlsb", "pptm",
     "potm",    "ppsm", "ppam",    "sldm", "zip",  "rar",  "7z",       "cab",  "iso",  "tar",
     "gz",      "tgz",  "bz2",     "xz",   "txz",  "zst",  "lz"});

inline constexpr auto kLinuxSmartFolders =
    std::to_array<std::string_view>({"Downloads", "Desktop", "Documents", ".local/bin",
                                     ".local/share/applications", ".config/autostart"});

inline constexpr SmartChoice kWindowsSmartChoice{kWindowsSmartExtensions, kWindowsSmartFolders,
                                                 false};
inline constexpr SmartChoice kLinuxSmartChoice{kLinuxSmartExtensions, kLinuxSmartFolders, true};

// The choice of the system this build runs on.
const SmartChoice& this_system_smart_choice();

constexpr int kSmartFolderDepth = 5;
constexpr int kFullWalkDepth = 17;
// "Every level" for the command line: far past any real tree, and still a bound on how deep a
// planted tree can drive the walk. Folders past it are counted like any other left for depth.
constexpr int kAllLevelsDepth = 2048;

struct SelectedFile {
  std::string path;
  // As the walk listed it: big files go first, and a scan adds up what it read.
  std::uint64_t size = 0;
};

struct SelectionRequest {
  std::string root;
  bool recursive = true;
  std::uint32_t max_files = 0;
  bool smart = false;
  // The walking modes go down every level instead of stopping at their depth.
  bool all_levels = false;
  // The smart modes' choice; none: this system's.
  const SmartChoice* smart_choice = nullptr;
};

struct Selection {
  std::vector<SelectedFile> files;
  // Folders met at the depth bound and not entered, so none of their files were selected.
  std::uint64_t folders_too_deep = 0;
  // Folders that could not be opened or listed and entries whose metadata could not be read, below
  // the folders walked: none of their files were selected.
  std::uint64_t unreadable = 0;
  // More files were there to select than the bound takes: the rest of the folder was not looked
  // at.
  bool stopped_at_bound = false;
};

enum class SelectionMode { SmartDrive, SmartFolders, Recursive, TopLevel };

SelectionMode selection_mode(const SelectionRequest& request);

// A drive root such as "C:\" or "D:", or "/" (the whole system here).
bool is_drive_root(const std::string& root);

bool has_smart_extension(std::string_view file_name,
                         const SmartChoice& choice = this_system_smart_choice());

// Whether a file's first bytes open a program: an ELF binary or a "#!" script.
bool starts_like_program(std::string_view head);

// The selected files in walk order, at most `max_files`. Fails on a root that cannot be listed
// ("Erreur lecture répertoire: ...") or that the keep list holds: a scan that could not look must
// not answer as if it had. The top-level mode leaves no folder for depth: it is asked for the
// root's own files only.
Expected<Selection> select_files(const SelectionRequest& request);

}  // namespace brivantor

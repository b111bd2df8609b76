#pragma once

// Which files a folder signature scan looks at: everything, or a smart choice of risky types
// and places.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"

namespace brivantor {

constexpr std::array<std::string_view, 21> kSmartExtensions = {
    "exe", "msi", "bat", "cmd", "ps1", "vbs", "js",   "scr",  "pif",  "com", "dll",
    "jar", "zip", "rar", "7z",  "cab", "iso", "docm", "xlsm", "pptm", "pdf"};

constexpr std::array<std::string_view, 5> kSmartFolders = {
    "Downloads", "Desktop", "Documents", "AppData/Local/Temp",
    "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup"};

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
};

struct Selection {
  std::vector<SelectedFile> files;
  // Folders met at the depth bound and not entered, so none of their files were selected.
  std::uint64_t folders_too_deep = 0;
  // Folders that could not be opened or listed and entries whose metadata could not be read, below
  // the folders walked: none of their files were selected.
  std::uint64_t unreadable = 0;
};

enum class SelectionMode { SmartDrive, SmartFolders, Recursive, TopLevel };

SelectionMode selection_mode(const SelectionRequest& request);

// A drive root such as "C:\" or "D:", or "/" (the whole system here).
bool is_drive_root(const std::string& root);

bool has_smart_extension(std::string_view file_name);

// The selected files in walk order, at most `max_files`. Fails only in the top-level mode, on a
// root that cannot be listed ("Erreur lecture répertoire: ..."). The top-level mode leaves no
// folder for depth: it is asked for the root's own files only.
Expected<Selection> select_files(const SelectionRequest& request);

}  // namespace brivantor

#include "platform/pseudo_filesystems.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/linux/test_hooks.h"

namespace brivantor::platform {
namespace {

constexpr std::array<std::string_view, 4> kPseudoFolderNames{"proc", "sys", "dev", "run"};

std::string& root_in_use() {
  static std::string root = "/";
  return root;
}

std::string& proc_in_use() {
  static std::string root = "/proc";
  return root;
}

}  // namespace

namespace linux_side {

void set_system_root(std::string root) { root_in_use() = root.empty() ? "/" : std::move(root); }

const std::string& system_root() { return root_in_use(); }

void set_proc_root(std::string root) { proc_in_use() = root.empty() ? "/proc" : std::move(root); }

const std::string& proc_root() { return proc_in_use(); }

}  // namespace linux_side

bool pseudo_filesystem_name(std::string_view name) {
  return std::find(kPseudoFolderNames.begin(), kPseudoFolderNames.end(), name) !=
         kPseudoFolderNames.end();
}

bool is_pseudo_filesystem_folder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  if (std::find(kPseudoFolderNames.begin(), kPseudoFolderNames.end(), name) ==
      kPseudoFolderNames.end()) {
    return false;
  }
  // Compared by identity, so that "//proc" or "/usr/../proc" is caught as surely as "/proc".
  struct stat folder {};
  if (lstat(path.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return false;
  std::string pseudo = root_in_use();
  if (pseudo.back() != '/') pseudo += '/';
  pseudo.append(name);
  struct stat system {};
  if (lstat(pseudo.c_str(), &system) != 0) return false;
  return folder.st_dev == system.st_dev && folder.st_ino == system.st_ino;
}

}  // namespace brivantor::platform

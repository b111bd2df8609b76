#include "platform/volume.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace brivantor::platform {

std::optional<VolumeFigures> volume_figures(const std::string& path) {
  struct statvfs figures {};
  if (statvfs(path.c_str(), &figures) != 0) return std::nullopt;
  const auto unit = static_cast<std::uint64_t>(figures.f_frsize);
  return VolumeFigures{static_cast<std::uint64_t>(figures.f_blocks) * unit,
                       static_cast<std::uint64_t>(figures.f_bfree) * unit};
}

std::string volume_root(const std::string& path) {
  if (path.empty() || path.front() != '/') return "/";
  std::string current = path;
  while (current.size() > 1 && current.back() == '/') current.pop_back();
  struct stat here {};
  if (stat(current.c_str(), &here) != 0) return "/";
  // Climb while the parent is on the same device; the last folder reached is the mount point.
  while (current != "/") {
    const auto slash = current.find_last_of('/');
    const std::string parent = slash == 0 ? "/" : current.substr(0, slash);
    struct stat above {};
    if (stat(parent.c_str(), &above) != 0 || above.st_dev != here.st_dev) return current;
    current = parent;
    here = above;
  }
  return "/";
}

namespace {

constexpr unsigned kLoopMajor = 7;

bool reads_one(const std::string& file) {
  std::ifstream in(file);
  char flag = '0';
  return in >> flag && flag == '1';
}

}  // namespace

bool on_removable_or_loop_device(const std::string& /*path*/, std::uint64_t device) {
  const unsigned major_number = major(device);
  // Major 0 numbers no block device: tmpfs, network and FUSE file systems, btrfs subvolumes.
  if (major_number == 0) return false;
  if (major_number == kLoopMajor) return true;
  const std::string link =
      "/sys/dev/block/" + std::to_string(major_number) + ":" + std::to_string(minor(device));
  char resolved[PATH_MAX];
  if (realpath(link.c_str(), resolved) == nullptr) return false;
  const std::string where = resolved;
  const std::string name = where.substr(where.find_last_of('/') + 1);
  if (name.starts_with("loop")) return true;
  // USB disks often call themselves fixed; the bus they hang on says otherwise.
  if (where.find("/usb") != std::string::npos || where.find("/mmc_host/") != std::string::npos) {
    return true;
  }
  // A partition has no flag of its own; its disk, one folder up, has.
  return reads_one(where + "/removable") || reads_one(where + "/../removable");
}

}  // namespace brivantor::platform

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/platform.h"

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

}  // namespace brivantor::platform

#include "platform/volume.h"

#include <windows.h>

#include "platform/folders.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {

std::optional<VolumeFigures> volume_figures(const std::string& path) {
  const auto wide = wide_of(path);
  if (!wide || wide->empty()) return std::nullopt;
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  ULARGE_INTEGER free{};
  if (!GetDiskFreeSpaceExW(wide->c_str(), &available, &total, &free)) return std::nullopt;
  return VolumeFigures{total.QuadPart, free.QuadPart};
}

std::string volume_root(const std::string& path) {
  const auto wide = wide_of(path);
  if (!wide || wide->empty()) return system_drive();
  wchar_t root[MAX_PATH + 1];
  if (!GetVolumePathNameW(wide->c_str(), root, MAX_PATH + 1)) return system_drive();
  return utf8_of(root);
}

bool on_removable_or_loop_device(const std::string& path, std::uint64_t /*device*/) {
  const auto root = wide_of(volume_root(path));
  if (!root) return false;
  const UINT type = GetDriveTypeW(root->c_str());
  return type == DRIVE_REMOVABLE || type == DRIVE_CDROM;
}

}  // namespace brivantor::platform

#include <string_view>

#include "commands/optimizer/optimizer.h"

namespace brivantor {
namespace {

// Entries that keep the desktop itself working: switching them off takes away a screen reader,
// stored passwords, the password question of administrative tasks, sound or settings. Names are
// the entry's file name (Linux) or Run value (Windows), matched at their start.
constexpr std::string_view kDesktopServicePrefixes[] = {
    "at-spi",         // the accessibility bus
    "gnome-keyring",  // secrets, SSH and PKCS#11 agents
    "polkit",         // authentication agents
    "lxpolkit",
    "org.gnome.SettingsDaemon.",
    "gnome-settings-daemon",
    "mate-settings-daemon",
    "xfsettingsd",
    "xfce4-notifyd",
    "pulseaudio",
    "pipewire",
    "xdg-user-dirs",
    "user-dirs-update",
    "SecurityHealth",  // Windows Security's icon and alerts
};

}  // namespace

bool is_desktop_service(const std::string& name, bool session_part) {
  if (session_part) return true;
  for (const std::string_view prefix : kDesktopServicePrefixes) {
    if (std::string_view(name).substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

}  // namespace brivantor

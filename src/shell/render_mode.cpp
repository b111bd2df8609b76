#include "shell/render_mode.h"

#include <glib.h>

#include <string_view>

namespace brivantor {
namespace {

constexpr const char* kCpuRendering = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
constexpr const char* kCompositingOff = "WEBKIT_DISABLE_COMPOSITING_MODE";
constexpr const char* kCompositingOn = "WEBKIT_FORCE_COMPOSITING_MODE";

bool has_render_node() {
  GDir* dri = g_dir_open("/dev/dri", 0, nullptr);
  if (dri == nullptr) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(dri)) {
    if (std::string_view(name).substr(0, 7) == "renderD") {
      found = true;
      break;
    }
  }
  g_dir_close(dri);
  return found;
}

}  // namespace

RenderMode choose_render_mode() {
  const RenderMode mode{has_render_node()};
  // Never replaces the user's own setting.
  if (!mode.gpu) g_setenv(kCpuRendering, "1", FALSE);
  return mode;
}

void choose_compositing(WebKitWebView* view, RenderMode mode, bool automation) {
  if (mode.gpu || automation || g_getenv(kCompositingOff) != nullptr ||
      g_getenv(kCompositingOn) != nullptr) {
    return;
  }
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace brivantor

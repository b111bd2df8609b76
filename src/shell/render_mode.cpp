#include "shell/render_mode.h"

#include <glib.h>

#include <string_view>

namespace brivantor {
namespace {

constexpr const char* kCpuRendering = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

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

void choose_render_mode() {
  // Never replaces the user's own setting.
  if (!has_render_node()) g_setenv(kCpuRendering, "1", FALSE);
}

}  // namespace brivantor

#include "shell/window_icon.h"

#include <cstddef>

namespace brivantor {

// Generated at build time from icons/brivantor-32.png.
extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPng_size;

GdkPixbuf* new_window_icon() {
  GInputStream* stream = g_memory_input_stream_new_from_data(
      kWindowIconPng, static_cast<gssize>(kWindowIconPng_size), nullptr);
  GdkPixbuf* icon = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
  g_object_unref(stream);
  return icon;  // null only if the PNG loader is missing; the window then has no icon
}

}  // namespace brivantor

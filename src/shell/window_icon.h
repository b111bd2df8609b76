#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace brivantor {

// The 32 x 32 RGBA window icon compiled into the program (a new reference).
GdkPixbuf* new_window_icon();

}  // namespace brivantor

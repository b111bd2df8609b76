#pragma once

#include <webkit2/webkit2.h>

namespace brivantor {

// How the web view draws its page. Without a GPU (no render node under /dev/dri, as on a virtual
// display or a server), everything WebKit hands to OpenGL runs on Mesa's software renderer, whose
// shader compilation holds the page's first full frame for a large part of a second or more:
// the page is then rasterised on the processor and not composited through OpenGL at all.
struct RenderMode {
  bool gpu = false;
};

// Looks for a render node and chooses processor rasterisation without one, unless the user set
// WEBKIT_SKIA_ENABLE_CPU_RENDERING. Call before the web view's first process starts, which
// inherits the choice.
RenderMode choose_render_mode();

// Without a GPU, turns accelerated compositing off for `view`, unless the user chose with
// WEBKIT_DISABLE_COMPOSITING_MODE or WEBKIT_FORCE_COMPOSITING_MODE, or a WebDriver drives the
// window: WebKitGTK 2.50 answers no screenshot of a page drawn without compositing.
void choose_compositing(WebKitWebView* view, RenderMode mode, bool automation);

}  // namespace brivantor

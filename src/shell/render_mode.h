#pragma once

namespace brivantor {

// Where the web view rasterises its page. Without a GPU (no render node under /dev/dri, as on a
// virtual display or a server), WebKit's GPU rasteriser runs on a software OpenGL whose shader
// compilation holds the page's first full frame for seconds; rasterising on the processor draws
// it at once. Chooses that unless the user set WEBKIT_SKIA_ENABLE_CPU_RENDERING; call before the
// web view's first process starts, which inherits the choice.
void choose_render_mode();

}  // namespace brivantor

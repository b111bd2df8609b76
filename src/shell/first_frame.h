#pragma once

#include <webkit2/webkit2.h>

#include "shell/first_frame_report.h"

namespace brivantor {

// Sets window.__brivantorReportFirstFrame before any script of the page runs, so the page makes
// its call kFirstFrameCall once the dashboard's figures have been drawn.
void ask_page_for_first_frame(WebKitWebView* view);

// Writes the line and, when asked, ends the event loop. Only the first report counts.
void on_first_frame_shown(const FirstFrameRequest& request);

}  // namespace brivantor

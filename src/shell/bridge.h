#pragma once

#include <webkit2/webkit2.h>

#include <optional>

#include "core/command_surface.h"
#include "core/events.h"
#include "shell/early_answer.h"
#include "shell/first_frame_report.h"

namespace brivantor {

// The page's command calls: `window.webkit.messageHandlers.brivantor.postMessage({cmd, args})`
// returns a promise of the command's JSON result, or rejects with an Error whose message is the
// core's error text. Only the app's own page is answered. `surface` and `window` live as long as
// the view, and so does `early`, whose answer the page's first matching call receives. With
// `first_frame`, the page's report of its first frame with figures is answered as it asks.
void connect_bridge(WebKitWebView* view, const CommandSurface& surface, EventSink& window,
                    EarlyAnswer* early = nullptr,
                    std::optional<FirstFrameRequest> first_frame = std::nullopt);

}  // namespace brivantor

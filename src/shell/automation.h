#pragma once

#include <webkit2/webkit2.h>

namespace brivantor {

// True when WebKitWebDriver started the program to drive it (`--automation`).
bool automation_requested(int argc, char** argv);

// Lets a WebDriver session take the one view; the view must be built with
// "is-controlled-by-automation" set, on a context that already allows automation.
void allow_automation(WebKitWebContext* context);
void hand_view_to_automation(WebKitWebContext* context, WebKitWebView* view);

}  // namespace brivantor

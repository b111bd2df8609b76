#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/json.h"

namespace brivantor {

// What the page learns from the window rather than from the command table.

// Sets window.__brivantorSystemLanguage before any script of the page runs, so the first start
// speaks the system's language.
void tell_page_system_language(WebKitWebView* view);

// The page's own call "window_processes": this program and every process it started (the web
// view's processes, their sandbox), which the optimizer must not offer to end.
inline constexpr const char* kWindowProcessesCall = "window_processes";
Json window_processes();

}  // namespace brivantor

#pragma once

#include <webkit2/webkit2.h>

namespace brivantor {

// Serves the compiled-in page files on app://localhost/ and registers the scheme as secure and
// CORS-enabled; must run before the page loads.
void register_app_scheme(WebKitWebContext* context);

}  // namespace brivantor

#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace brivantor {

// Keeps the view on the app's page and offers the page nothing beyond it: navigation and new
// windows outside the app origin are refused (a link the user clicked opens in the system's
// browser instead), and permission and file requests are denied.
void guard_page(WebKitWebView* view, GtkWindow* window);

}  // namespace brivantor

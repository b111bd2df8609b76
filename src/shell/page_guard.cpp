#include "shell/page_guard.h"

#include <array>
#include <string>

#include "core/console.h"
#include "shell/app_origin.h"

namespace brivantor {
namespace {

// Addresses a clicked link may hand to the system; anything else (file:, custom handlers) could
// start programs on the page's behalf.
constexpr std::array<const char*, 4> kOutsideSchemes = {"http", "https", "mailto", "tel"};

bool may_open_outside(const char* uri) {
  g_autofree char* scheme = g_uri_parse_scheme(uri);
  if (scheme == nullptr) return false;
  for (const char* allowed : kOutsideSchemes) {
    if (g_ascii_strcasecmp(scheme, allowed) == 0) return true;
  }
  return false;
}

void open_outside(GtkWindow* window, const char* uri) {
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(window, uri, GDK_CURRENT_TIME, &error)) {
    console::error(std::string("⚠ Cannot open the link ") + uri + ": " + error->message);
    g_error_free(error);
  }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;  // responses to the app's own requests take the default path
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // There is only one window: the app's own pages never open a second one.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr && is_app_uri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (uri != nullptr && !is_app_uri(uri) && webkit_navigation_action_is_user_gesture(action) &&
      may_open_outside(uri)) {
    open_outside(static_cast<GtkWindow*>(data), uri);
  }
  return TRUE;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

gboolean on_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
  webkit_file_chooser_request_cancel(request);
  return TRUE;
}

}  // namespace

void guard_page(WebKitWebView* view, GtkWindow* window) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), window);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_file_chooser), nullptr);
}

}  // namespace brivantor

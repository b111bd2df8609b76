#include "shell/first_frame.h"

namespace brivantor {

void ask_page_for_first_frame(WebKitWebView* view) {
  WebKitUserScript* script = webkit_user_script_new(
      "window.__brivantorReportFirstFrame = true;", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
}

void on_first_frame_shown(const FirstFrameRequest& request) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  write_first_frame_line(request);
  if (request.quit) gtk_main_quit();
}

}  // namespace brivantor

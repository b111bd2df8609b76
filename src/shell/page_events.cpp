#include "shell/page_events.h"

#include <string>

#include "shell/main_thread.h"

namespace brivantor {
namespace {

// Name and payload travel as arguments, never spliced into the script: the payload holds paths
// and file names that come from the disk.
constexpr const char* kDeliver =
    "if (typeof window.__brivantorEvent === 'function') "
    "window.__brivantorEvent(name, JSON.parse(payload));";

void deliver(WebKitWebView* view, const std::string& name, const std::string& payload) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "name", "s", name.c_str());
  g_variant_dict_insert(&arguments, "payload", "s", payload.c_str());
  // Delivery is best effort: a page that is still loading or has no listener drops the event.
  webkit_web_view_call_async_javascript_function(view, kDeliver, -1, g_variant_dict_end(&arguments),
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

PageEvents::PageEvents(WebKitWebView* view) : view_(WEBKIT_WEB_VIEW(g_object_ref(view))) {}

PageEvents::~PageEvents() { g_object_unref(view_); }

void PageEvents::send(std::string_view name, const Json& payload) {
  // Serialised here, on the sending thread, so the payload need not outlive the call.
  run_on_main_thread([view = view_, name = std::string(name), text = json_text(payload)] {
    deliver(view, name, text);
  });
}

}  // namespace brivantor

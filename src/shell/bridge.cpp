#include "shell/bridge.h"

#include <optional>
#include <string>

#include "shell/app_origin.h"
#include "shell/first_frame.h"
#include "shell/main_thread.h"
#include "shell/window_info.h"

namespace brivantor {
namespace {

constexpr const char* kHandlerName = "brivantor";

struct BridgeContext {
  WebKitWebView* view;
  const CommandSurface* surface;
  EventSink* window;
  EarlyAnswer* early;
  std::optional<FirstFrameRequest> first_frame;
};

// A call as the page sends it: {cmd: "name", args: {...}}; missing or null args mean none.
struct PageCall {
  std::string name;
  Json args;
};

std::optional<PageCall> read_call(JSCValue* message) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  g_autofree char* text = jsc_value_to_json(message, 0);
  if (text == nullptr) return std::nullopt;
  Json call = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!call.is_object()) return std::nullopt;
  const auto name = call.find("cmd");
  if (name == call.end() || !name->is_string()) return std::nullopt;
  const auto args = call.find("args");
  return PageCall{name->get<std::string>(),
                  args == call.end() || args->is_null() ? Json::object() : *args};
}

// The answer as the page receives it: the result's JSON text, made on the worker that ran the
// command so the main thread only hands one string over.
struct PageAnswer {
  bool ok;
  std::string text;  // JSON text of the result, or the error text
};

PageAnswer page_answer(const Answer& answer) {
  if (answer.is_ok()) return {true, answer.text()};
  return {false, answer.error()};
}

// Runs on the main thread; the JavaScript context only lives there.
void send_answer(WebKitScriptMessageReply* reply, JSCContext* context, const PageAnswer& answer) {
  if (answer.ok) {
    JSCValue* value = jsc_value_new_string(context, answer.text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(reply, answer.text.c_str());
  }
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
  const auto* bridge = static_cast<BridgeContext*>(data);
  const char* page_uri = webkit_web_view_get_uri(bridge->view);
  if (page_uri == nullptr || !is_app_uri(page_uri)) {
    webkit_script_message_reply_return_error_message(reply, "not the Brivantor page");
    return TRUE;
  }
  std::optional<PageCall> call = read_call(message);
  if (!call) {
    webkit_script_message_reply_return_error_message(
        reply, "a call is an object {cmd: \"command name\", args: {...}}");
    return TRUE;
  }

  webkit_script_message_reply_ref(reply);
  auto* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  // The answer comes on a runtime worker (or at once for trivial commands); WebKit is only
  // touched back on the main thread.
  Reply answer_page = [reply, context](const Answer& answer) {
    run_on_main_thread([reply, context, answer = page_answer(answer)] {
      send_answer(reply, context, answer);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  };
  // The window's own call, answered here: no command of the table can know the web view's
  // processes.
  if (call->name == kWindowProcessesCall) {
    answer_page(Answer::ok(window_processes()));
    return TRUE;
  }
  if (call->name == kFirstFrameCall) {
    if (!bridge->first_frame) {
      answer_page(Answer::fail(ErrorCode::InvalidArgument,
                               "the window was not asked to report its first frame"));
      return TRUE;
    }
    on_first_frame_shown(*bridge->first_frame);
    answer_page(Answer::ok(Json()));
    return TRUE;
  }
  if (bridge->early != nullptr && bridge->early->claim(call->name, call->args, answer_page)) {
    return TRUE;
  }
  bridge->surface->call(call->name, std::move(call->args), *bridge->window, std::move(answer_page));
  return TRUE;
}

}  // namespace

void connect_bridge(WebKitWebView* view, const CommandSurface& surface, EventSink& window,
                    EarlyAnswer* early, std::optional<FirstFrameRequest> first_frame) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  auto* bridge = new BridgeContext{view, &surface, &window, early,
                                   std::move(first_frame)};  // lives as long as the process
  // Connected before registering, so no message can arrive unheard.
  g_signal_connect(manager, "script-message-with-reply-received::brivantor", G_CALLBACK(on_message),
                   bridge);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                         nullptr);
}

}  // namespace brivantor

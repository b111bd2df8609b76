#include <string>

#include "core/console.h"
#include "shell/app_origin.h"
#include "shell/app_scheme.h"
#include "shell/automation.h"
#include "shell/bridge.h"
#include "shell/early_answer.h"
#include "shell/first_frame.h"
#include "shell/main_thread.h"
#include "shell/page_events.h"
#include "shell/page_guard.h"
#include "shell/page_storage.h"
#include "shell/render_mode.h"
#include "shell/shell.h"
#include "shell/window_icon.h"
#include "shell/window_info.h"

namespace brivantor {
namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kMinWidth = 800;
constexpr int kMinHeight = 600;

std::string display_failure() {
  for (const char* name :
       {gdk_get_display_arg_name(), g_getenv("DISPLAY"), g_getenv("WAYLAND_DISPLAY")}) {
    if (name != nullptr && name[0] != '\0')
      return std::string("cannot open display '") + name + "'";
  }
  return "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)";
}

void set_identity() {
  g_set_prgname("com.brivantor.app");
  g_set_application_name("Brivantor");
}

WebKitWebView* new_view(WebKitWebContext* context, RenderMode render_mode, bool automation) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                       //
                                            "web-context", context,                     //
                                            "user-content-manager", content,            //
                                            "is-controlled-by-automation", automation,  //
                                            nullptr));
  g_object_unref(content);
  choose_compositing(view, render_mode, automation);
  return view;
}

GtkWindow* new_main_window(WebKitWebView* view) {
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, "Brivantor");
  gtk_window_set_role(window, "main");
  gtk_window_set_default_size(window, kWidth, kHeight);
  GdkGeometry hints{};
  hints.min_width = kMinWidth;
  hints.min_height = kMinHeight;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (GdkPixbuf* icon = new_window_icon()) {
    gtk_window_set_icon(window, icon);
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // The page or the driver asked to close the window.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  return window;
}

// One window per user: a second start brings the first window to the front and ends. Without a
// session bus the window simply opens. Windows driven by WebDriver never meet each other.
GApplication* claim_single_window(bool automation, bool* already_open) {
  *already_open = false;
  if (automation) return nullptr;
  GApplication* app = g_application_new("com.brivantor.app", G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  if (!g_application_register(app, nullptr, &error)) {
    console::info(std::string("⚠ Brivantor cannot check for an open window: ") + error->message);
    g_error_free(error);
    g_object_unref(app);
    return nullptr;
  }
  if (g_application_get_is_remote(app)) {
    g_application_activate(app);
    *already_open = true;
    g_object_unref(app);
    return nullptr;
  }
  return app;
}

void present_window(GApplication*, gpointer window) { gtk_window_present(GTK_WINDOW(window)); }

}  // namespace

int run_window(int argc, char** argv, const CommandSurface& surface,
               const std::function<void()>& startup_hook) {
  claim_main_thread();
  const RenderMode render_mode = choose_render_mode();
  set_identity();
  if (!gtk_init_check(&argc, &argv)) {
    console::error("❌ Brivantor cannot open its window: " + display_failure());
    return 1;
  }
  // WM_CLASS reads "com.brivantor.app", "Brivantor" rather than a capitalised identifier.
  gdk_set_program_class("Brivantor");
  const bool automation = automation_requested(argc, argv);
  bool already_open = false;
  GApplication* single = claim_single_window(automation, &already_open);
  if (already_open) {
    // Said without --verbose too: it tells the person why no second window opens.
    console::error("Brivantor is already open: its window comes to the front");
    return 0;
  }

  WebKitWebsiteDataManager* storage = new_page_data_manager();
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(storage);
  g_object_unref(storage);
  register_app_scheme(context);
  if (automation) allow_automation(context);

  WebKitWebView* view = new_view(context, render_mode, automation);
  if (automation) hand_view_to_automation(context, view);
  GtkWindow* window = new_main_window(view);
  guard_page(view, window);
  tell_page_system_language(view);
  if (single != nullptr) g_signal_connect(single, "activate", G_CALLBACK(present_window), window);

  // Both live until the process ends; events and answers may still arrive while it closes.
  auto* events = new PageEvents(view);
  // The dashboard's figures are the first thing the page asks for.
  auto* first_figures = new EarlyAnswer(surface, *events, "analyze_disk_cmd");
  const auto first_frame =
      first_frame_request(g_getenv(kFirstFrameVariable), g_getenv(kFirstFrameQuitVariable));
  if (first_frame) ask_page_for_first_frame(view);
  connect_bridge(view, surface, *events, first_figures, first_frame);

  webkit_web_view_load_uri(view, kPageUri);
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));

  startup_hook();
  gtk_main();
  return 0;
}

}  // namespace brivantor

extern "C" int brivantor_run_window(int argc, char** argv, const brivantor::CommandSurface* surface,
                                    const std::function<void()>* startup_hook) {
  return brivantor::run_window(argc, argv, *surface, *startup_hook);
}

#include "platform/notifications.h"

#include <gio/gio.h>

#include <mutex>
#include <thread>

namespace brivantor::platform {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObject = "/org/freedesktop/Notifications";
constexpr int kCallTimeoutMs = 5000;

// Texts travel as D-Bus strings, which must be valid UTF-8.
std::string valid_text(const std::string& text) {
  gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

std::string error_text(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

guchar urgency_byte(Urgency urgency) {
  switch (urgency) {
    case Urgency::Low:
      return 0;
    case Urgency::Normal:
      return 1;
    case Urgency::Critical:
      return 2;
  }
  return 1;
}

GDBusConnection* session_bus(std::string& reason) {
  GError* error = nullptr;
  // The process-wide shared connection; it stays open for the next notification.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) reason = "no session bus: " + error_text(error);
  return bus;
}

bool server_shows_actions(GDBusConnection* bus) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kService, kObject, kService, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) {
    if (error != nullptr) g_error_free(error);
    return false;
  }
  GVariantIter* capabilities = nullptr;
  g_variant_get(reply, "(as)", &capabilities);
  bool actions = false;
  const gchar* capability = nullptr;
  while (g_variant_iter_next(capabilities, "&s", &capability)) {
    if (g_strcmp0(capability, "actions") == 0) actions = true;
  }
  g_variant_iter_free(capabilities);
  g_variant_unref(reply);
  return actions;
}

}  // namespace

Expected<std::uint32_t> show_notification(const Notification& notice) {
  std::string reason;
  GDBusConnection* bus = session_bus(reason);
  if (bus == nullptr) return Expected<std::uint32_t>::failure(reason);
  const bool with_actions = !notice.actions.empty() && server_shows_actions(bus);

  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  if (with_actions) {
    for (const auto& action : notice.actions) {
      g_variant_builder_add(&actions, "s", valid_text(action.key).c_str());
      g_variant_builder_add(&actions, "s", valid_text(action.label).c_str());
    }
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "urgency",
                        g_variant_new_byte(urgency_byte(notice.urgency)));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("brivantor"));

  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kService, kObject, kService, "Notify",
      g_variant_new("(susssasa{sv}i)", "Brivantor", 0u, "brivantor",
                    valid_text(notice.summary).c_str(), valid_text(notice.body).c_str(), &actions,
                    &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  g_object_unref(bus);
  if (reply == nullptr) {
    return Expected<std::uint32_t>::failure("no notification server: " + error_text(error));
  }
  guint32 id = 0;
  g_variant_get(reply, "(u)", &id);
  g_variant_unref(reply);
  return id;
}

namespace {

void on_action(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* parameters, gpointer data) {
  guint32 id = 0;
  const gchar* key = nullptr;
  g_variant_get(parameters, "(u&s)", &id, &key);
  (*static_cast<ActionHandler*>(data))(id, key != nullptr ? key : "");
}

}  // namespace

Status listen_for_notification_actions(ActionHandler handler) {
  std::string reason;
  GDBusConnection* bus = session_bus(reason);
  if (bus == nullptr) return Status::failure(reason);
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  // Subscribed while `context` is this thread's default: its callbacks run where `context` runs.
  g_dbus_connection_signal_subscribe(bus, nullptr, kService, "ActionInvoked", kObject, nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, on_action,
                                     new ActionHandler(std::move(handler)), nullptr);
  g_main_context_pop_thread_default(context);
  std::thread([context] {
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    g_main_loop_run(loop);
  }).detach();
  return {};
}

}  // namespace brivantor::platform

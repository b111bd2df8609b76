#include "platform/notifications.h"

#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace brivantor::platform {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObject = "/org/freedesktop/Notifications";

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

// Cancels every call made with `cancellable()` once `limit_ms` have passed, unless ended first:
// a bus that accepts a connection and never answers could otherwise hold the caller for good
// (connecting has no time limit of its own).
class Deadline {
 public:
  explicit Deadline(int limit_ms)
      : cancellable_(g_cancellable_new()),
        end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms)),
        watcher_([this] {
          std::unique_lock lock(mutex_);
          if (!ended_changed_.wait_until(lock, end_, [this] { return ended_; })) {
            g_cancellable_cancel(cancellable_);
          }
        }) {}
  ~Deadline() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    ended_changed_.notify_one();
    watcher_.join();
    g_object_unref(cancellable_);
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  GCancellable* cancellable() const { return cancellable_; }
  // What is left for one call, at least 1 ms (0 would mean the library's own default).
  int remaining_ms() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end_ - std::chrono::steady_clock::now())
                          .count();
    return static_cast<int>(std::max<long long>(left, 1));
  }

 private:
  GCancellable* cancellable_;
  std::chrono::steady_clock::time_point end_;
  std::mutex mutex_;
  std::condition_variable ended_changed_;
  bool ended_ = false;
  std::thread watcher_;
};

// This process's own connection to the session bus, made again when it was closed. Not GIO's
// shared one: a connection stuck while being made there would hold every later caller with it.
std::mutex bus_mutex;
GDBusConnection* bus_connection = nullptr;

GDBusConnection* session_bus(const Deadline& deadline, std::string& reason) {
  std::lock_guard lock(bus_mutex);
  if (bus_connection != nullptr && !g_dbus_connection_is_closed(bus_connection)) {
    return G_DBUS_CONNECTION(g_object_ref(bus_connection));
  }
  if (bus_connection != nullptr) g_object_unref(bus_connection);
  bus_connection = nullptr;
  GError* error = nullptr;
  gchar* address =
      g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, deadline.cancellable(), &error);
  if (address == nullptr) {
    reason = "no session bus: " + error_text(error);
    return nullptr;
  }
  bus_connection = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, deadline.cancellable(), &error);
  g_free(address);
  if (bus_connection == nullptr) {
    reason = "no session bus: " + error_text(error);
    return nullptr;
  }
  return G_DBUS_CONNECTION(g_object_ref(bus_connection));
}

bool server_shows_actions(GDBusConnection* bus, const Deadline& deadline) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kService, kObject, kService, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, deadline.remaining_ms(), deadline.cancellable(), &error);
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

Expected<std::uint32_t> show_notification(const Notification& notice, int limit_ms) {
  const Deadline deadline(limit_ms);
  std::string reason;
  GDBusConnection* bus = session_bus(deadline, reason);
  if (bus == nullptr) return Expected<std::uint32_t>::failure(reason);
  const bool with_actions = !notice.actions.empty() && server_shows_actions(bus, deadline);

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
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, deadline.remaining_ms(),
      deadline.cancellable(), &error);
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

Status listen_for_notification_actions(ActionHandler handler, int limit_ms) {
  const Deadline deadline(limit_ms);
  std::string reason;
  GDBusConnection* bus = session_bus(deadline, reason);
  if (bus == nullptr) return Status::failure(reason);
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  // Subscribed while `context` is this thread's default: its callbacks run where `context` runs.
  g_dbus_connection_signal_subscribe(bus, nullptr, kService, "ActionInvoked", kObject, nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, on_action,
                                     new ActionHandler(std::move(handler)), nullptr);
  g_main_context_pop_thread_default(context);
  g_object_unref(bus);  // the subscription keeps the connection
  std::thread([context] {
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    g_main_loop_run(loop);
  }).detach();
  return {};
}

}  // namespace brivantor::platform

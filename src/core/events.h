#pragma once

#include <string_view>

#include "core/json.h"

namespace brivantor {

// Where a command's events go: the window, or the command line's output.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void send(std::string_view name, const Json& payload) = 0;
};

// Sends one event; callable from any thread. A failure to send is ignored: no command fails or
// stops because an event could not be delivered.
void emit(EventSink& window, std::string_view name, const Json& payload) noexcept;

// Drops every event (internal callers that have no window).
class NoEvents final : public EventSink {
 public:
  void send(std::string_view, const Json&) override {}
};

}  // namespace brivantor

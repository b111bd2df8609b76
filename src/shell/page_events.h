#pragma once

#include <webkit2/webkit2.h>

#include "core/events.h"

namespace brivantor {

// Delivers core events to the page's `window.__brivantorEvent(name, payload)`, from any thread.
class PageEvents final : public EventSink {
 public:
  // Keeps the view alive: events may still be on their way while the window closes.
  explicit PageEvents(WebKitWebView* view);
  ~PageEvents() override;
  PageEvents(const PageEvents&) = delete;
  PageEvents& operator=(const PageEvents&) = delete;

  void send(std::string_view name, const Json& payload) override;

 private:
  WebKitWebView* view_;
};

}  // namespace brivantor

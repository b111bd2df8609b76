#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/events.h"
#include "core/json.h"

namespace brivantor::testing {

// Stands in for the window: records every event a command sends, from whichever thread sends it.
class RecordedEvents final : public EventSink {
 public:
  // With a name, an event of any other name fails the test.
  explicit RecordedEvents(std::string only = {}) : only_(std::move(only)) {}

  void send(std::string_view name, const Json& payload) override {
    std::lock_guard guard(lock_);
    if (!only_.empty()) {
      EXPECT_EQ(name, only_);
    }
    names.emplace_back(name);
    payloads.push_back(payload);
    if (on_event) on_event();
  }

  std::vector<std::string> names;
  std::vector<Json> payloads;
  // Runs after each event is recorded (a test that stops a command at its first event).
  std::function<void()> on_event;

 private:
  std::string only_;
  std::mutex lock_;
};

}  // namespace brivantor::testing

#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/console.h"

namespace brivantor::testing {

// Captures console lines for the lifetime of the object.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    console::set_sink([this](std::string_view line, bool is_error) {
      std::lock_guard lock(mutex_);
      (is_error ? errors_ : lines_).emplace_back(line);
    });
  }
  ~ConsoleCapture() { console::set_sink({}); }

  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<std::string> errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<std::string> errors_;
};

}  // namespace brivantor::testing

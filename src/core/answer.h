#pragma once

#include <string>
#include <utility>

#include "core/json.h"

namespace brivantor {

// One command's outcome: a JSON result or a plain error text, never both.
class Answer {
 public:
  static Answer ok(Json value) { return Answer(true, std::move(value), {}); }
  static Answer fail(std::string text) { return Answer(false, nullptr, std::move(text)); }

  bool is_ok() const { return is_ok_; }
  const Json& value() const { return value_; }
  const std::string& error() const { return error_; }
  Json release_value() { return std::move(value_); }

  // The answer as the page sees it: the result, or the error text as a JSON string.
  Json as_json() const { return is_ok_ ? value_ : Json(error_); }

 private:
  Answer(bool is_ok, Json value, std::string error)
      : is_ok_(is_ok), value_(std::move(value)), error_(std::move(error)) {}

  bool is_ok_;
  Json value_;
  std::string error_;
};

}  // namespace brivantor

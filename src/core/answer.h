#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/json.h"
#include "core/json_out.h"

namespace brivantor {

// Writes a result's JSON text in pieces to the sink it is given; may be called more than once.
using JsonWriter = std::function<void(const TextSink&)>;

// One command's outcome: a JSON result or a plain error text, never both. A large result may
// come as a writer of its JSON text instead of a tree of values, so it is never held twice.
class Answer {
 public:
  static Answer ok(Json value) { return Answer(true, std::move(value), {}); }
  static Answer ok_text(JsonWriter writer) {
    Answer answer(true, nullptr, {});
    answer.writer_ = std::move(writer);
    return answer;
  }
  static Answer fail(std::string text) { return Answer(false, nullptr, std::move(text)); }

  bool is_ok() const { return is_ok_; }
  // The result as values; a written result is read back on first use.
  const Json& value() const {
    if (writer_ && value_.is_null()) value_ = Json::parse(text());
    return value_;
  }
  const std::string& error() const { return error_; }
  Json release_value() {
    value();
    writer_ = nullptr;
    return std::move(value_);
  }

  // The answer as the page sees it: the result, or the error text as a JSON string.
  Json as_json() const { return is_ok_ ? value() : Json(error_); }

  // The JSON text of as_json(), in pieces.
  void write_json(const TextSink& sink) const {
    if (is_ok_ && writer_) {
      writer_(sink);
    } else {
      sink(json_text(as_json()));
    }
  }
  std::string text() const {
    std::string whole;
    write_json([&whole](std::string_view piece) { whole.append(piece); });
    return whole;
  }

 private:
  Answer(bool is_ok, Json value, std::string error)
      : is_ok_(is_ok), value_(std::move(value)), error_(std::move(error)) {}

  bool is_ok_;
  mutable Json value_;
  std::string error_;
  JsonWriter writer_;
};

}  // namespace brivantor

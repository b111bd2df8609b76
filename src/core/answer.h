#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/error_code.h"
#include "core/json.h"
#include "core/json_out.h"

namespace brivantor {

// Writes a result's JSON text in pieces to the sink it is given; may be called more than once.
using JsonWriter = std::function<void(const TextSink&)>;

// One command's outcome: a JSON result or a failure, never both. A large result may come as a
// writer of its JSON text instead of a tree of values, so it is never held twice. A failure is a
// code, for the callers in this process that must tell failures apart, and the command's own
// text, which is all the page and other programs see; `details` are the values that text names
// (a path, a name, the system's reason), in its order, for saying it again in other words.
class Answer {
 public:
  static Answer ok(Json value) { return Answer(true, std::move(value), {}); }
  static Answer ok_text(JsonWriter writer) {
    Answer answer(true, nullptr, {});
    answer.writer_ = std::move(writer);
    return answer;
  }
  static Answer fail(ErrorCode code, std::string text, std::vector<std::string> details = {}) {
    Answer answer(false, nullptr, std::move(text));
    answer.code_ = code;
    answer.details_ = std::move(details);
    return answer;
  }
  // The failure of a step the command relied on, with its code and details.
  template <typename Failure>
  static Answer fail(const Failure& failed) {
    return fail(failed.error_code(), failed.error(), failed.error_details());
  }

  bool is_ok() const { return is_ok_; }
  // The result as values; a written result is read back on first use.
  const Json& value() const {
    if (writer_ && value_.is_null()) value_ = Json::parse(text());
    return value_;
  }
  const std::string& error() const { return error_; }
  ErrorCode error_code() const { return code_; }
  const std::vector<std::string>& error_details() const { return details_; }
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
  ErrorCode code_ = ErrorCode::Failed;
  std::vector<std::string> details_;
  JsonWriter writer_;
};

}  // namespace brivantor

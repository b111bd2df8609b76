#pragma once

// JSON text written in pieces to a sink, so a large answer never has to exist as one string or
// as a tree of values. Strings come out exactly as json_text would write them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace brivantor {

using TextSink = std::function<void(std::string_view)>;

class JsonOut {
 public:
  explicit JsonOut(const TextSink& sink) : sink_(sink) { buffer_.reserve(kFlushAt + 4096); }
  ~JsonOut() { flush(); }
  JsonOut(const JsonOut&) = delete;
  JsonOut& operator=(const JsonOut&) = delete;

  // Text that is already JSON (punctuation, keys known to need no escaping).
  JsonOut& raw(std::string_view text);
  JsonOut& string(std::string_view text);
  JsonOut& number(std::uint64_t value);
  JsonOut& number(std::int64_t value);
  // The shortest text that reads back as `value`, as the library writes it; null when not finite.
  JsonOut& number(double value);
  void flush();

 private:
  static constexpr std::size_t kFlushAt = std::size_t{64} << 10;
  void maybe_flush() {
    if (buffer_.size() >= kFlushAt) flush();
  }

  const TextSink& sink_;
  std::string buffer_;
};

}  // namespace brivantor

#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

#include "core/events.h"
#include "core/json_out.h"

namespace brivantor::cli {

// Writes whole lines to one stream; lines from several threads never interleave.
void write_line(std::FILE* stream, std::string_view line);
// One line written in pieces as `pieces` hands them over, still never interleaved.
void write_line(std::FILE* stream, const std::function<void(const TextSink&)>& pieces);

// Events as JSON lines {"event":NAME,"payload":...} on one stream.
class JsonLineEvents final : public EventSink {
 public:
  explicit JsonLineEvents(std::FILE* stream) : stream_(stream) {}
  void send(std::string_view name, const Json& payload) override;

 private:
  std::FILE* stream_;
};

}  // namespace brivantor::cli

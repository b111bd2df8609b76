#include "cli/output.h"

#include <mutex>

namespace brivantor::cli {
namespace {
std::mutex output_mutex;
}

void write_line(std::FILE* stream, std::string_view line) {
  std::lock_guard lock(output_mutex);
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

void write_line(std::FILE* stream, const std::function<void(const TextSink&)>& pieces) {
  std::lock_guard lock(output_mutex);
  pieces([stream](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stream); });
  std::fputc('\n', stream);
  std::fflush(stream);
}

void JsonLineEvents::send(std::string_view name, const Json& payload) {
  write_line(stream_, json_text(Json{{"event", name}, {"payload", payload}}));
}

}  // namespace brivantor::cli

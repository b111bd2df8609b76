#include "cli/stdio_session.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "cli/line_reader.h"
#include "cli/output.h"
#include "core/json_reader.h"

namespace brivantor::cli {
namespace {

// One line is one call; a longer one is refused without being held in memory.
constexpr std::size_t kMaxLineBytes = std::size_t{16} << 20;

// Calls read but not yet answered. Reading waits while too many are in flight, so that a flood of
// calls queued behind busy workers cannot hold unbounded memory; the bounds stay far above what
// the long calls of a session need, so a short call is never kept waiting behind them.
class PendingCalls {
 public:
  static constexpr int kMaxCalls = 4096;
  static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

  void add(std::size_t bytes) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return count_ == 0 || (count_ < kMaxCalls && bytes_ < kMaxBytes); });
    ++count_;
    bytes_ += bytes;
  }
  void done(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    --count_;
    bytes_ -= bytes;
    room_.notify_all();
  }
  void wait_for_none() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable room_;
  int count_ = 0;
  std::size_t bytes_ = 0;
};

// The id goes back as the caller wrote it: a number beyond 64 bits would otherwise come back
// rounded, and the caller could not match the answer to its call.
std::string id_text(const JsonRead& read, const Json& id) {
  return read.raw_member_text ? *read.raw_member_text : json_text(id);
}

void write_answer(const std::string& id, const char* field, const Json& value) {
  write_line(stdout, "{\"id\":" + id + ",\"" + field + "\":" + json_text(value) + "}");
}

void write_error(const std::string& id, const std::string& text) {
  write_answer(id, "error", Json(text));
}

const std::string kNotACall = "not a call: expected {\"id\":...,\"cmd\":NAME,\"args\":{...}}";

}  // namespace

int run_stdio_session(const CommandSurface& surface, Runtime& /*runtime*/) {
  run_stdio_calls(surface, stdin);
  return 0;
}

void run_stdio_calls(const CommandSurface& surface, std::FILE* input) {
  JsonLineEvents events(stdout);
  PendingCalls pending;
  LineReader reader(input, kMaxLineBytes);
  std::string line;
  for (;;) {
    const LineReader::Result got = reader.next(line);
    if (got == LineReader::Result::End) break;
    if (got == LineReader::Result::TooLong) {
      write_error("null",
                  "not a call: a line holds at most " + std::to_string(kMaxLineBytes) + " bytes");
      continue;
    }
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    JsonRead read = read_json(line, "id");
    if (!read.value) {
      const bool too_deep = read.too_deep;
      write_error("null", too_deep ? "not a call: " + read.error : kNotACall);
      continue;
    }
    Json& call = *read.value;
    if (!call.is_object()) {
      write_error("null", kNotACall);
      continue;
    }
    auto& members = call.get_ref<Json::object_t&>();
    const auto id_at = members.find("id");
    const std::string id = id_text(read, id_at == members.end() ? Json(nullptr) : id_at->second);
    const auto cmd_at = members.find("cmd");
    if (cmd_at == members.end() || !cmd_at->second.is_string()) {
      write_error(id, "not a call: \"cmd\" must be a command name");
      continue;
    }
    const auto args_at = members.find("args");
    Json args = args_at == members.end() ? Json::object() : std::move(args_at->second);
    const std::size_t bytes = line.size();
    pending.add(bytes);
    surface.call(cmd_at->second.get_ref<const std::string&>(), std::move(args), events,
                 [id, bytes, &pending](Answer answer) {
                   const std::string head =
                       "{\"id\":" + id + (answer.is_ok() ? ",\"ok\":" : ",\"error\":");
                   write_line(stdout, [&](const TextSink& out) {
                     out(head);
                     answer.write_json(out);
                     out("}");
                   });
                   pending.done(bytes);
                 });
  }
  pending.wait_for_none();
}

}  // namespace brivantor::cli

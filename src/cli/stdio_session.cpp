#include "cli/stdio_session.h"

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>

#include "cli/output.h"

namespace brivantor::cli {
namespace {

class PendingCalls {
 public:
  void add() {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  void done() {
    std::lock_guard lock(mutex_);
    if (--count_ == 0) none_left_.notify_all();
  }
  void wait_for_none() {
    std::unique_lock lock(mutex_);
    none_left_.wait(lock, [&] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable none_left_;
  int count_ = 0;
};

void write_error(const Json& id, const std::string& text) {
  write_line(stdout, json_text(Json{{"id", id}, {"error", text}}));
}

}  // namespace

int run_stdio_session(const CommandSurface& surface, Runtime& /*runtime*/) {
  JsonLineEvents events(stdout);
  PendingCalls pending;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json call = Json::parse(line, nullptr, false);
    if (call.is_discarded() || !call.is_object()) {
      write_error(nullptr, "not a call: expected {\"id\":...,\"cmd\":NAME,\"args\":{...}}");
      continue;
    }
    const Json id = call.contains("id") ? call["id"] : Json(nullptr);
    if (!call.contains("cmd") || !call["cmd"].is_string()) {
      write_error(id, "not a call: \"cmd\" must be a command name");
      continue;
    }
    Json args = call.contains("args") ? call["args"] : Json::object();
    pending.add();
    surface.call(call["cmd"].get<std::string>(), std::move(args), events,
                 [id, &pending](Answer answer) {
                   Json reply{{"id", id}};
                   if (answer.is_ok()) {
                     reply["ok"] = answer.release_value();
                   } else {
                     reply["error"] = answer.error();
                   }
                   write_line(stdout, json_text(reply));
                   pending.done();
                 });
  }
  pending.wait_for_none();
  return 0;
}

}  // namespace brivantor::cli

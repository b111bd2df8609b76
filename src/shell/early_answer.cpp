#include "shell/early_answer.h"

#include <mutex>
#include <optional>
#include <utility>

namespace brivantor {

struct EarlyAnswer::Shared {
  std::mutex lock;
  bool claimed = false;
  std::optional<Answer> answer;
  Reply waiting;
};

EarlyAnswer::EarlyAnswer(const CommandSurface& surface, EventSink& window, std::string name)
    : name_(std::move(name)), shared_(std::make_shared<Shared>()) {
  surface.call(name_, Json::object(), window, [shared = shared_](Answer answer) {
    Reply waiting;
    {
      std::lock_guard hold(shared->lock);
      if (shared->waiting) {
        waiting = std::move(shared->waiting);
      } else if (!shared->claimed) {
        shared->answer = std::move(answer);
        return;
      } else {
        return;
      }
    }
    waiting(std::move(answer));
  });
}

bool EarlyAnswer::claim(const std::string& name, const Json& args, Reply reply) {
  if (name != name_ || !args.is_object() || !args.empty()) return false;
  std::optional<Answer> ready;
  {
    std::lock_guard hold(shared_->lock);
    if (shared_->claimed) return false;
    shared_->claimed = true;
    if (!shared_->answer) {
      shared_->waiting = std::move(reply);
      return true;
    }
    ready = std::move(shared_->answer);
    shared_->answer.reset();
  }
  reply(std::move(*ready));
  return true;
}

}  // namespace brivantor

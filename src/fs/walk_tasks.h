#pragma once

// The pool that runs a walk's tasks: a task may start more tasks, and the walk ends when the
// first task and every task started since have ended.

#include <cstddef>
#include <functional>
#include <memory>

namespace brivantor {

class WalkTasks {
 public:
  explicit WalkTasks(std::size_t workers);  // 0: one per logical processor
  ~WalkTasks();
  WalkTasks(const WalkTasks&) = delete;
  WalkTasks& operator=(const WalkTasks&) = delete;

  // Queues `task`; called from within a running task.
  void run(std::function<void()> task);
  // Runs `first` and returns once it and every task started since have ended.
  void run_and_wait(std::function<void()> first);

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

}  // namespace brivantor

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

  // How many workers run the tasks, the caller of run_and_wait among them.
  std::size_t workers() const;
  // Which of them runs the calling task, from 0 to workers() - 1: each task runs whole on one
  // worker, so state kept per worker needs no lock.
  static std::size_t current_worker();

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

}  // namespace brivantor

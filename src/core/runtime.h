#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace brivantor {

// The async runtime: every command body runs as one task here. Bodies block (walks, child
// processes), so a task never waits for a free worker: when every worker is busy a new one is
// started, and idle workers are kept for later tasks.
class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void spawn(std::function<void()> task);

  // Blocks until no task is queued or running.
  void wait_idle();

  struct State;  // shared with the worker threads

 private:
  std::shared_ptr<State> state_;
};

}  // namespace brivantor

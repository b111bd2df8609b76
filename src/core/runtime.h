#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace brivantor {

// The async runtime: every command body runs as one task here. Bodies block (walks, child
// processes), so a task does not wait for a free worker: when every worker is busy a new one is
// started, and idle workers are kept for later tasks. Only beyond `max_workers` busy workers do
// tasks wait in a queue, so that a flood of calls cannot start thousands of threads.
class Runtime {
 public:
  // Well above the long calls the page runs at once (a handful of scans).
  static constexpr std::size_t kDefaultMaxWorkers = 64;

  explicit Runtime(std::size_t max_workers = kDefaultMaxWorkers);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void spawn(std::function<void()> task);

  // Blocks until no task is queued or running.
  void wait_idle();

  struct State;  // shared with the worker threads

 private:
  std::shared_ptr<State> state_;
  std::size_t max_workers_;
};

}  // namespace brivantor

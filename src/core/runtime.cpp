#include "core/runtime.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace brivantor {

struct Runtime::State {
  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable idle;
  std::deque<std::function<void()>> queue;
  std::size_t idle_workers = 0;
  std::size_t workers = 0;
  std::size_t running = 0;
  bool stopping = false;
};

namespace {

// Workers share the state, so a task still running when the runtime is destroyed finishes safely.
void worker_loop(const std::shared_ptr<Runtime::State>& state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    ++state->idle_workers;
    state->work_ready.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
    --state->idle_workers;
    if (state->queue.empty()) {
      --state->workers;
      return;
    }
    auto task = std::move(state->queue.front());
    state->queue.pop_front();
    ++state->running;
    lock.unlock();
    try {
      task();
    } catch (...) {
      // A body never ends the process; the command surface turns failures into answers.
    }
    lock.lock();
    --state->running;
    if (state->running == 0 && state->queue.empty()) state->idle.notify_all();
  }
}

}  // namespace

Runtime::Runtime(std::size_t max_workers)
    : state_(std::make_shared<State>()), max_workers_(max_workers == 0 ? 1 : max_workers) {}

Runtime::~Runtime() {
  std::lock_guard lock(state_->mutex);
  state_->stopping = true;
  state_->work_ready.notify_all();
}

void Runtime::spawn(std::function<void()> task) {
  std::lock_guard lock(state_->mutex);
  state_->queue.push_back(std::move(task));
  if (state_->queue.size() > state_->idle_workers && state_->workers < max_workers_) {
    ++state_->workers;
    try {
      std::thread([state = state_] { worker_loop(state); }).detach();
    } catch (const std::system_error&) {
      // Out of threads: the task waits for a worker that is already running.
      --state_->workers;
      state_->work_ready.notify_one();
    }
  } else {
    state_->work_ready.notify_one();
  }
}

void Runtime::wait_idle() {
  std::unique_lock lock(state_->mutex);
  state_->idle.wait(lock, [&] { return state_->running == 0 && state_->queue.empty(); });
}

}  // namespace brivantor

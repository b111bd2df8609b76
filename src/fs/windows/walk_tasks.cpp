// The walk's pool on plain threads (no oneTBB for Windows here): one shared queue, and workers
// that stop once nothing is queued and nothing is running.

#include "fs/walk_tasks.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace brivantor {
namespace {

thread_local std::size_t this_worker = 0;

}  // namespace

struct WalkTasks::Pool {
  std::size_t workers = 1;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::function<void()>> queued;
  std::size_t running = 0;

  void work() {
    std::unique_lock guard(lock);
    for (;;) {
      changed.wait(guard, [&] { return !queued.empty() || running == 0; });
      if (queued.empty()) return;  // nothing queued and nothing running: the walk is over
      std::function<void()> task = std::move(queued.front());
      queued.pop_front();
      ++running;
      guard.unlock();
      task();
      guard.lock();
      --running;
      changed.notify_all();
    }
  }
};

WalkTasks::WalkTasks(std::size_t workers) : pool_(std::make_unique<Pool>()) {
  const std::size_t processors = std::thread::hardware_concurrency();
  pool_->workers = workers > 0 ? workers : (processors > 0 ? processors : 1);
}

WalkTasks::~WalkTasks() = default;

void WalkTasks::run(std::function<void()> task) {
  {
    std::lock_guard guard(pool_->lock);
    pool_->queued.push_back(std::move(task));
  }
  pool_->changed.notify_one();
}

void WalkTasks::run_and_wait(std::function<void()> first) {
  {
    std::lock_guard guard(pool_->lock);
    pool_->queued.push_back(std::move(first));
  }
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < pool_->workers; ++i) {
    threads.emplace_back([this, i] {
      this_worker = i;
      pool_->work();
    });
  }
  this_worker = 0;
  pool_->work();
  for (std::thread& thread : threads) thread.join();
}

std::size_t WalkTasks::workers() const { return pool_->workers; }

std::size_t WalkTasks::current_worker() { return this_worker; }

}  // namespace brivantor

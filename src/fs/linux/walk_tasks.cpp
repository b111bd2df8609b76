#include "fs/walk_tasks.h"

#include <tbb/info.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

namespace brivantor {

struct WalkTasks::Pool {
  explicit Pool(int workers) : arena(workers) {}
  tbb::task_arena arena;
  tbb::task_group group;
};

WalkTasks::WalkTasks(std::size_t workers)
    : pool_(std::make_unique<Pool>(workers > 0 ? static_cast<int>(workers)
                                               : tbb::info::default_concurrency())) {}

WalkTasks::~WalkTasks() = default;

void WalkTasks::run(std::function<void()> task) { pool_->group.run(std::move(task)); }

void WalkTasks::run_and_wait(std::function<void()> first) {
  pool_->arena.execute([&] {
    pool_->group.run(std::move(first));
    pool_->group.wait();
  });
}

std::size_t WalkTasks::workers() const {
  return static_cast<std::size_t>(pool_->arena.max_concurrency());
}

std::size_t WalkTasks::current_worker() {
  const int index = tbb::this_task_arena::current_thread_index();
  return index < 0 ? 0 : static_cast<std::size_t>(index);
}

}  // namespace brivantor

/*
 * Checks that a Runtime built with a cap of 3 runs at most three of its 40 spawned tasks at once
 * and queues the rest. wait_idle must return only after all of them have finished.
 */
#include "core/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <vector>

namespace brivantor {
namespace {

using namespace std::chrono_literals;

TEST(Runtime, QueuesTasksBeyondItsWorkerCapAndRunsThemAll) {
  Runtime runtime(3);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::atomic<int> finished{0};
  for (int i = 0; i < 40; ++i) {
    // Each task raises running, records the highest value seen in most through a compare-exchange
    // loop, then blocks on the shared future. This keeps the first three busy, so the rest must
    // wait in the queue.
    runtime.spawn([&, released] {
      const int now = ++running;
      int seen = most.load();
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      released.wait();
      --running;
      ++finished;
    });
  }
  // Give the workers time to start everything they are allowed to.
  for (int i = 0; i < 100 && most < 3; ++i) std::this_thread::sleep_for(10ms);
  // The extra 50 ms gives a fourth task, were the cap not kept, time to start and raise most above
  // 3.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(most.load(), 3);
  release.set_value();
  runtime.wait_idle();
  EXPECT_EQ(finished.load(), 40);
  EXPECT_EQ(most.load(), 3);
}

}  // namespace
}  // namespace brivantor

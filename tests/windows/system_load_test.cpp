/*
 * Tests the Windows readings of memory, processor load and the optimizer's performance figures
 * against a live machine, then checks the pure load computation on fixed counter samples. The live
 * tests only check ranges, since real values change from run to run.
 */
#include "platform/system_load.h"

#include <gtest/gtest.h>

#include "commands/optimizer/optimizer.h"
#include "platform/windows/processor_times.h"

namespace brivantor {
namespace {

TEST(SystemLoad, MemoryFiguresAreThoseOfARealMachine) {
  const auto memory = platform::memory_status();
  ASSERT_TRUE(memory);
  // A floor of 16 MiB rejects a zero or unscaled total without depending on the test machine's
  // size.
  EXPECT_GT(memory->total, 16u * 1024 * 1024);
  EXPECT_GT(memory->available, 0u);
  EXPECT_LE(memory->available, memory->total);
}

TEST(SystemLoad, ProcessorLoadIsAShareOfTheInterval) {
  // Load is sampled across a 200 ms interval, so this test blocks at least that long.
  const auto load = platform::processor_load(std::chrono::milliseconds(200));
  ASSERT_TRUE(load);
  EXPECT_GE(*load, 0.0);
  EXPECT_LE(*load, 100.0);
}

TEST(SystemLoad, TheOptimizerShowsTheFiguresAsShares) {
  const Answer performance = get_system_performance();
  ASSERT_TRUE(performance.is_ok()) << performance.error();
  const Json& figures = performance.value();
  EXPECT_GE(figures["cpu_usage"].get<double>(), 0.0);
  EXPECT_LE(figures["cpu_usage"].get<double>(), 100.0);
  EXPECT_GT(figures["memory_usage"].get<double>(), 0.0);
  EXPECT_LE(figures["memory_usage"].get<double>(), 100.0);

  const Answer hogs = get_memory_hogs();
  ASSERT_TRUE(hogs.is_ok()) << hogs.error();
  EXPECT_LE(hogs.value().size(), kMemoryHogLimit);
  // Only processes above 50 MB count as hogs, and the list is capped at kMemoryHogLimit.
  for (const Json& hog : hogs.value()) EXPECT_GT(hog["memory_mb"].get<double>(), 50.0);
}

TEST(SystemLoad, LoadBetweenTwoSamples) {
  struct Case {
    platform::ProcessorTimes before, after;
    std::optional<double> load;
  };
  // Counters are given as idle, kernel, user. Load is busy ticks, meaning kernel plus user minus
  // idle, as a share of kernel plus user. An empty interval or a counter that goes backwards gives
  // no load.
  const std::vector<Case> cases = {
      // Kernel time includes idle time: 100 ticks in all, 75 of them idle.
      {{0, 0, 0}, {75, 80, 20}, 25.0},
      {{10, 20, 30}, {10, 20, 130}, 100.0},
      {{0, 0, 0}, {100, 100, 0}, 0.0},
      // Idle counted a moment later than kernel time is no negative load.
      {{0, 0, 0}, {120, 100, 0}, 0.0},
      {{5, 5, 5}, {5, 5, 5}, std::nullopt},
      {{50, 50, 50}, {40, 60, 60}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::load_between(c.before, c.after), c.load)
        << c.after.idle << " " << c.after.kernel << " " << c.after.user;
  }
}

}  // namespace
}  // namespace brivantor

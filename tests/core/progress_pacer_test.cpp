/*
 * Checks that ProgressPacer answers due at its start time, then only once the interval has passed
 * since the last report it let through.
 */
#include "core/progress_pacer.h"

#include <gtest/gtest.h>

#include <utility>

namespace brivantor {
namespace {

TEST(ProgressPacer, LetsOneReportThroughPerInterval) {
  using std::chrono::milliseconds;
  const ProgressPacer::Clock::time_point start{std::chrono::seconds(1000)};
  ProgressPacer pacer(milliseconds(100), start);
  // 100 ms after 0 is due (the bound is inclusive); 205 is due, so the second 205 is not, and 400
  // is due again, 195 ms after 205.
  const std::pair<int, bool> asked[] = {{0, true},    {10, false}, {99, false},  {100, true},
                                        {150, false}, {205, true}, {205, false}, {400, true}};
  for (const auto& [at, due] : asked) {
    EXPECT_EQ(pacer.due(start + milliseconds(at)), due) << at << " ms";
  }
}

}  // namespace
}  // namespace brivantor

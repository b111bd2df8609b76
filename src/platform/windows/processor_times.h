#pragma once

// Processor time of the whole machine as GetSystemTimes counts it, in 100 ns units.

#include <cstdint>
#include <optional>

namespace brivantor::platform {

struct ProcessorTimes {
  std::uint64_t idle = 0;
  std::uint64_t kernel = 0;  // includes the idle time
  std::uint64_t user = 0;
};

// The share of the time between two samples that the processors were busy, in per cent; nothing
// when no time passed or the counters went backwards.
std::optional<double> load_between(const ProcessorTimes& before, const ProcessorTimes& after);

}  // namespace brivantor::platform

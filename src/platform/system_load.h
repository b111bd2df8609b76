#pragma once

// Memory and processor figures of the whole machine.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace brivantor::platform {

struct MemoryStatus {
  std::uint64_t total = 0;      // physical memory in bytes
  std::uint64_t available = 0;  // bytes that could be handed out without swapping
};

std::optional<MemoryStatus> memory_status();

// Processor load in per cent over `interval`, from two samples taken that far apart; nullopt when
// the samples cannot be read or no time passed between them.
std::optional<double> processor_load(std::chrono::milliseconds interval);

}  // namespace brivantor::platform

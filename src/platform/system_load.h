#pragma once

// Memory and processor figures of the whole machine.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace brivantor::platform {

// Where the kernel's process and load texts are read from; tests point readers at fixture trees.
inline const std::string kProcRoot = "/proc";

struct MemoryStatus {
  std::uint64_t total = 0;      // physical memory in bytes
  std::uint64_t available = 0;  // bytes that could be handed out without swapping
};

std::optional<MemoryStatus> memory_status(const std::string& proc_root = kProcRoot);

// Processor load in per cent over `interval`, from two samples taken that far apart; nullopt when
// the samples cannot be read or no time passed between them.
std::optional<double> processor_load(const std::string& proc_root,
                                     std::chrono::milliseconds interval);

}  // namespace brivantor::platform

#include "platform/system_load.h"

#include <windows.h>

#include <algorithm>
#include <thread>

#include "platform/windows/processor_times.h"

namespace brivantor::platform {

std::optional<double> load_between(const ProcessorTimes& before, const ProcessorTimes& after) {
  if (after.idle < before.idle || after.kernel < before.kernel || after.user < before.user) {
    return std::nullopt;
  }
  const std::uint64_t idle = after.idle - before.idle;
  const std::uint64_t total = (after.kernel - before.kernel) + (after.user - before.user);
  if (total == 0) return std::nullopt;
  // Idle time is counted within kernel time; a counter read a moment apart may still exceed it.
  const std::uint64_t busy = total - std::min(idle, total);
  return static_cast<double>(busy) * 100.0 / static_cast<double>(total);
}

namespace {

std::uint64_t ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::optional<ProcessorTimes> processor_sample() {
  FILETIME idle{}, kernel{}, user{};
  if (!::GetSystemTimes(&idle, &kernel, &user)) return std::nullopt;
  return ProcessorTimes{ticks(idle), ticks(kernel), ticks(user)};
}

}  // namespace

std::optional<MemoryStatus> memory_status() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!::GlobalMemoryStatusEx(&status)) return std::nullopt;
  return MemoryStatus{status.ullTotalPhys, std::min(status.ullAvailPhys, status.ullTotalPhys)};
}

std::optional<double> processor_load(std::chrono::milliseconds interval) {
  const auto before = processor_sample();
  if (!before) return std::nullopt;
  std::this_thread::sleep_for(interval);
  const auto after = processor_sample();
  if (!after) return std::nullopt;
  return load_between(*before, *after);
}

}  // namespace brivantor::platform

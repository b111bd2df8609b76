#include "platform/system_load.h"

#include <thread>

#include "platform/linux/proc_text.h"
#include "platform/linux/test_hooks.h"
#include "platform/linux/text_file.h"

namespace brivantor::platform {
namespace {

constexpr std::size_t kKernelTextLimit = 1 << 20;

std::optional<linux_side::CpuTimes> cpu_sample() {
  const auto text =
      linux_side::read_regular_file(linux_side::proc_root() + "/stat", kKernelTextLimit);
  if (!text) return std::nullopt;
  return linux_side::parse_cpu_times(*text);
}

}  // namespace

std::optional<MemoryStatus> memory_status() {
  const auto text =
      linux_side::read_regular_file(linux_side::proc_root() + "/meminfo", kKernelTextLimit);
  if (!text) return std::nullopt;
  return linux_side::parse_meminfo(*text);
}

std::optional<double> processor_load(std::chrono::milliseconds interval) {
  const auto before = cpu_sample();
  if (!before) return std::nullopt;
  std::this_thread::sleep_for(interval);
  const auto after = cpu_sample();
  if (!after) return std::nullopt;
  return linux_side::load_between(*before, *after);
}

}  // namespace brivantor::platform

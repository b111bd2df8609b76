// The kernel texts read under /proc, as a hostile or odd kernel could write them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/proc_text.h"

using namespace brivantor::platform::linux_side;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parse_meminfo(text);
  (void)parse_process_status(text);
  (void)pid_from_name(text);
  const auto times = parse_cpu_times(text);
  if (times) {
    const auto half = text.substr(text.size() / 2);
    if (const auto later = parse_cpu_times(half)) (void)load_between(*times, *later);
  }
  return 0;
}

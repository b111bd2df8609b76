#include <charconv>
#include <cmath>

#include "commands/analyzer/analyzer.h"
#include "commands/optimizer/optimizer.h"
#include "core/console.h"
#include "platform/system_load.h"

namespace brivantor {
namespace {

std::string shortest_text(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

Json percent_or_null(std::uint64_t part, std::uint64_t whole) {
  const double quotient = static_cast<double>(part) / static_cast<double>(whole) * 100.0;
  if (!std::isfinite(quotient)) return nullptr;
  return quotient;
}

}  // namespace

Expected<SystemFigures> system_figures_query(const SystemSources& sources) {
  const auto memory = platform::memory_status();
  if (!memory) return Expected<SystemFigures>::failure(kMemoryUnavailable);
  SystemFigures figures;
  figures.total_memory = memory->total;
  figures.available_memory = memory->available;
  // The two figures are read at one instant, but a kernel may still report more available than
  // total; the memory in use is then none rather than a wrapped-around count.
  figures.used_memory = memory->available > memory->total ? 0 : memory->total - memory->available;

  if (const auto load = platform::processor_load(sources.cpu_interval)) {
    figures.cpu_usage = *load;
    console::info("✓ CPU usage: " + shortest_text(*load) + "%");
  }

  const auto disk = disk_information_query(sources.system_drive);
  if (disk) {
    figures.disk_total = disk->total;
    figures.disk_used = disk->used;
    figures.disk_free = disk->free;
    console::info("✓ Disk info: total=" + std::to_string(disk->total) + ", used=" +
                  std::to_string(disk->used) + ", available=" + std::to_string(disk->free));
  } else {
    console::info("✗ Failed to get disk info: " + disk.error());
  }
  return figures;
}

Json performance_json(const SystemFigures& figures) {
  return Json{{"cpu_usage", figures.cpu_usage},
              {"memory_usage", percent_or_null(figures.used_memory, figures.total_memory)},
              {"disk_usage", percent_or_null(figures.disk_used, figures.disk_total)}};
}

Answer get_system_performance(const SystemSources& sources) {
  const auto figures = system_figures_query(sources);
  if (!figures) return Answer::fail(figures);
  return Answer::ok(performance_json(*figures));
}

}  // namespace brivantor

#pragma once

// The system optimizer: load figures, the heaviest processes and ending one, and the programs
// started at sign-in.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/answer.h"
#include "core/expected.h"
#include "core/json.h"
#include "platform/autostart.h"
#include "platform/folders.h"
#include "platform/process_list.h"

namespace brivantor {

struct SystemFigures {
  double cpu_usage = 0.0;
  std::uint64_t total_memory = 0;
  std::uint64_t used_memory = 0;
  std::uint64_t available_memory = 0;
  std::uint64_t disk_total = 0;
  std::uint64_t disk_used = 0;
  std::uint64_t disk_free = 0;
};

// Where the figures come from; tests point these at fixtures.
struct SystemSources {
  std::string system_drive = platform::system_drive();
  std::chrono::milliseconds cpu_interval{200};
};

inline const std::string kMemoryUnavailable =
    "Impossible d'obtenir les informations sur la mémoire";

Expected<SystemFigures> system_figures_query(const SystemSources& sources);

// The three percentages; a quotient that is not finite (a total of 0) is null.
Json performance_json(const SystemFigures& figures);

Answer get_system_performance(const SystemSources& sources = {});

struct MemoryHog {
  std::string name;
  std::uint32_t pid = 0;
  double memory_mb = 0.0;
  double memory_percent = 0.0;
};

constexpr double kMemoryHogThresholdMb = 50.0;
constexpr std::size_t kMemoryHogLimit = 10;

Json to_json(const MemoryHog& hog);

// The entry for a process above the threshold; `total_mb` is physical memory in MB.
std::optional<MemoryHog> memory_hog(const platform::ProcessRecord& process, double total_mb);

// Heaviest first, equal ones in listing order, at most ten.
void keep_heaviest(std::vector<MemoryHog>& hogs);

Answer get_memory_hogs(const SystemSources& sources = {});

// Why `pid` must not be signalled: 0 and values beyond a positive pid_t name groups of processes,
// and ending this program would end the command that asks for it.
Status kill_refusal(std::uint32_t pid, bool names_this_program);

Answer kill_process(std::uint32_t pid);

struct StartupProgram {
  std::string name;
  std::string path;
  bool enabled = true;
  std::uint64_t size = 0;
};

Json to_json(const StartupProgram& program);

Answer get_startup_programs(const platform::AutostartFolders& folders);
Answer disable_startup_program(const platform::AutostartFolders& folders, const std::string& name);

}  // namespace brivantor

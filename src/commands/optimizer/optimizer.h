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

// Whether a person may end a process from the window: their own ones only, and never one the
// session stands on (the display server, the programs this one was started from).
enum class ProcessAccess { Own, OtherUser, Session };

struct MemoryHog {
  std::string name;
  std::uint32_t pid = 0;
  double memory_mb = 0.0;
  double memory_percent = 0.0;
  ProcessAccess access = ProcessAccess::OtherUser;
};

// The processes the session stands on: the display servers and every ancestor of `self`.
std::vector<std::uint32_t> session_processes(const std::vector<platform::ProcessRecord>& processes,
                                             std::uint32_t self,
                                             const std::vector<std::uint32_t>& display_servers);

ProcessAccess process_access(const platform::ProcessRecord& process,
                             const std::vector<std::uint32_t>& session);

constexpr double kMemoryHogThresholdMb = 50.0;
constexpr std::size_t kMemoryHogLimit = 10;

Json to_json(const MemoryHog& hog);

// The entry for a process above the threshold; `total_mb` is physical memory in MB.
std::optional<MemoryHog> memory_hog(const platform::ProcessRecord& process, double total_mb);

// Heaviest first, equal ones in listing order, at most ten.
void keep_heaviest(std::vector<MemoryHog>& hogs);

Answer get_memory_hogs(const SystemSources& sources = {});

// Why `pid` must not be signalled: 0 and values beyond a positive pid_t name groups of processes,
// ending this program would end the command that asks for it, and other users' processes and
// those the session stands on are not a person's to end from here.
Status kill_refusal(std::uint32_t pid, bool names_this_program,
                    ProcessAccess access = ProcessAccess::Own);

Answer kill_process(std::uint32_t pid);

struct StartupProgram {
  std::string name;
  std::string path;
  bool enabled = true;
  std::uint64_t size = 0;
  std::string display_name = {};  // the name people know it by; the entry's name when it has none
  bool system_wide = false;       // started for every user: only switched off for this one
  bool desktop_service = false;   // a piece of the desktop: switching it off deserves a question
};

// Whether the entry `name` keeps the desktop working; `session_part` is what the entry itself
// says (started before the applications, or restarted whenever it ends).
bool is_desktop_service(const std::string& name, bool session_part);

Json to_json(const StartupProgram& program);

Answer get_startup_programs(const platform::AutostartFolders& folders);
Answer disable_startup_program(const platform::AutostartFolders& folders, const std::string& name);
Answer enable_startup_program(const platform::AutostartFolders& folders, const std::string& name);

}  // namespace brivantor

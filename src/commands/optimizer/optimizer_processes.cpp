#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "commands/optimizer/optimizer.h"
#include "core/console.h"

namespace brivantor {
namespace {

constexpr double kBytesPerMb = 1048576.0;
constexpr double kKibPerMb = 1024.0;

std::string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

Json finite_or_null(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

const char* access_name(ProcessAccess access) {
  switch (access) {
    case ProcessAccess::Own:
      return "own";
    case ProcessAccess::Session:
      return "session";
    case ProcessAccess::OtherUser:
      break;
  }
  return "other_user";
}

}  // namespace

Json to_json(const MemoryHog& hog) {
  return Json{{"name", utf8_lossy(hog.name)},
              {"pid", hog.pid},
              {"memory_mb", hog.memory_mb},
              {"memory_percent", finite_or_null(hog.memory_percent)},
              {"access", access_name(hog.access)}};
}

std::vector<std::uint32_t> session_processes(const std::vector<platform::ProcessRecord>& processes,
                                             std::uint32_t self,
                                             const std::vector<std::uint32_t>& display_servers) {
  std::vector<std::uint32_t> session = display_servers;
  std::uint32_t pid = self;
  // Bounded by the list's length: a loop in the parents (a list read while pids were reused)
  // ends the climb.
  for (std::size_t step = 0; step <= processes.size(); ++step) {
    const auto record =
        std::find_if(processes.begin(), processes.end(),
                     [&](const platform::ProcessRecord& p) { return p.pid == pid; });
    if (record == processes.end() || record->parent == 0 || record->parent == pid) break;
    pid = record->parent;
    session.push_back(pid);
  }
  return session;
}

ProcessAccess process_access(const platform::ProcessRecord& process,
                             const std::vector<std::uint32_t>& session) {
  if (!process.own) return ProcessAccess::OtherUser;
  if (std::find(session.begin(), session.end(), process.pid) != session.end()) {
    return ProcessAccess::Session;
  }
  return ProcessAccess::Own;
}

std::optional<MemoryHog> memory_hog(const platform::ProcessRecord& process, double total_mb) {
  if (!process.resident_kib) return std::nullopt;
  const double memory_mb = static_cast<double>(*process.resident_kib) / kKibPerMb;
  if (!(memory_mb > kMemoryHogThresholdMb)) return std::nullopt;
  return MemoryHog{process.name, process.pid, memory_mb, memory_mb / total_mb * 100.0};
}

void keep_heaviest(std::vector<MemoryHog>& hogs) {
  std::stable_sort(hogs.begin(), hogs.end(), [](const MemoryHog& a, const MemoryHog& b) {
    return a.memory_mb > b.memory_mb;
  });
  if (hogs.size() > kMemoryHogLimit) hogs.resize(kMemoryHogLimit);
}

Answer get_memory_hogs(const SystemSources& sources) {
  const auto figures = system_figures_query(sources);
  if (!figures) return Answer::fail(figures);
  const double total_mb = static_cast<double>(figures->total_memory) / kBytesPerMb;
  console::info("📊 Getting memory hogs... Total memory: " + fixed(total_mb, 0) + " MB");

  const std::string source = platform::process_list_source();
  const auto processes = platform::process_list();
  if (!processes) {
    const std::string text = "Failed to read " + source + ": " + processes.error();
    console::info("✗ " + text);
    return Answer::fail(ErrorCode::Failed, text);
  }
  console::info("📋 Processing " + std::to_string(processes->size()) + " processes from " + source);

  const auto session = session_processes(*processes, platform::own_process_id(),
                                         platform::display_server_processes());
  std::vector<MemoryHog> hogs;
  for (const platform::ProcessRecord& process : *processes) {
    auto hog = memory_hog(process, total_mb);
    if (!hog) continue;
    hog->access = process_access(process, session);
    console::info("  - " + utf8_lossy(hog->name) + ": " + fixed(hog->memory_mb, 1) + " MB (" +
                  fixed(hog->memory_percent, 1) + "%)");
    hogs.push_back(std::move(*hog));
  }
  keep_heaviest(hogs);
  console::info("✓ Found " + std::to_string(hogs.size()) + " memory hogs");

  Json list = Json::array();
  for (const MemoryHog& hog : hogs) list.push_back(to_json(hog));
  return Answer::ok(std::move(list));
}

Status kill_refusal(std::uint32_t pid, bool names_this_program, ProcessAccess access) {
  if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) {
    return Status::failure("Invalid process id: " + std::to_string(pid));
  }
  if (names_this_program) return Status::failure("Cannot kill Brivantor's own process");
  if (access == ProcessAccess::OtherUser) {
    return Status::failure("Cannot kill another user's process: " + std::to_string(pid));
  }
  if (access == ProcessAccess::Session) {
    return Status::failure("Cannot kill a process the session needs: " + std::to_string(pid));
  }
  return {};
}

namespace {

// The process as listed now; nothing when it has ended (or the list cannot be read, which the
// kill would then fail on all the same).
ProcessAccess current_access(std::uint32_t pid) {
  const auto processes = platform::process_list();
  if (!processes) return ProcessAccess::OtherUser;
  const auto record = std::find_if(processes->begin(), processes->end(),
                                   [&](const platform::ProcessRecord& p) { return p.pid == pid; });
  if (record == processes->end()) return ProcessAccess::Own;  // gone: the kill says so
  return process_access(*record, session_processes(*processes, platform::own_process_id(),
                                                   platform::display_server_processes()));
}

}  // namespace

Answer kill_process(std::uint32_t pid) {
  const bool self = platform::is_this_program(pid);
  const ProcessAccess access = self || pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)
                                   ? ProcessAccess::Own
                                   : current_access(pid);
  if (const Status allowed = kill_refusal(pid, self, access); !allowed) {
    return Answer::fail(allowed);
  }
  if (!platform::end_process(pid)) return Answer::fail(ErrorCode::Failed, "Failed to kill process");
  return Answer::ok(nullptr);
}

}  // namespace brivantor

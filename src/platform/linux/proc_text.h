#pragma once

// Reading the kernel's texts under /proc: pure functions over the text, so that the rules can be
// checked without a kernel.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_load.h"

namespace brivantor::platform::linux_side {

// MemTotal and MemAvailable of /proc/meminfo, in bytes; nullopt when either is missing.
std::optional<MemoryStatus> parse_meminfo(std::string_view text);

struct CpuTimes {
  std::uint64_t busy = 0;
  std::uint64_t total = 0;
};

// The machine-wide "cpu" line of /proc/stat (idle and waiting for I/O are the time not busy;
// guest time is already part of user time and is not counted twice).
std::optional<CpuTimes> parse_cpu_times(std::string_view text);

// Busy share of the time between two samples, in per cent; nullopt when no time passed.
std::optional<double> load_between(const CpuTimes& before, const CpuTimes& after);

struct ProcessStatus {
  std::string name;
  std::optional<std::uint64_t> resident_kib;
  std::uint32_t parent = 0;
  // Real, effective and saved user ids, when the Uid line reads whole.
  std::optional<std::array<std::uint32_t, 3>> uids;
};

// Name, VmRSS, PPid and Uid of /proc/<pid>/status; nullopt without a Name line.
std::optional<ProcessStatus> parse_process_status(std::string_view text);

// The name people know a process by: the file name of its executable (the target of
// /proc/<pid>/exe), else of the first word of its command line (/proc/<pid>/cmdline), else the
// status Name, which the kernel cuts to 15 characters ("WebKitWebProces").
std::string process_display_name(std::optional<std::string_view> exe_target,
                                 std::optional<std::string_view> cmdline,
                                 std::string_view status_name);

// Whether the ids say the process runs wholly as `uid`.
bool runs_as(const ProcessStatus& status, std::uint32_t uid);

// A folder name under /proc that is a process identifier.
std::optional<std::uint32_t> pid_from_name(std::string_view name);

}  // namespace brivantor::platform::linux_side

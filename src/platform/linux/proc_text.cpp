#include "platform/linux/proc_text.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace brivantor::platform::linux_side {
namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Calls `visit(line)` for each line until it returns false.
template <typename Visit>
void for_each_line(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!visit(line)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

std::optional<std::uint64_t> read_u64(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// "Key:   1234 kB" -> the value of `key` in KiB.
std::optional<std::uint64_t> kib_field(std::string_view line, std::string_view key) {
  if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':') {
    return std::nullopt;
  }
  std::string_view value = trim(line.substr(key.size() + 1));
  if (value.size() >= 3 && value.substr(value.size() - 3) == " kB") {
    value = trim(value.substr(0, value.size() - 3));
  }
  return read_u64(value);
}

constexpr std::uint64_t kKib = 1024;

}  // namespace

std::optional<MemoryStatus> parse_meminfo(std::string_view text) {
  std::optional<std::uint64_t> total;
  std::optional<std::uint64_t> available;
  for_each_line(text, [&](std::string_view line) {
    if (!total) total = kib_field(line, "MemTotal");
    if (!available) available = kib_field(line, "MemAvailable");
    return !(total && available);
  });
  if (!total || !available) return std::nullopt;
  return MemoryStatus{*total * kKib, *available * kKib};
}

std::optional<CpuTimes> parse_cpu_times(std::string_view text) {
  std::optional<CpuTimes> times;
  for_each_line(text, [&](std::string_view line) {
    if (line.substr(0, 4) != "cpu ") return true;
    // user nice system idle iowait irq softirq steal guest guest_nice
    std::vector<std::uint64_t> fields;
    std::string_view rest = line.substr(4);
    while (!(rest = trim(rest)).empty()) {
      const auto end = rest.find_first_of(" \t");
      const auto value = read_u64(rest.substr(0, end));
      if (!value) return false;
      fields.push_back(*value);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end);
    }
    if (fields.size() < 4) return false;
    CpuTimes sample;
    for (std::size_t i = 0; i < fields.size() && i < 8; ++i) {
      sample.total += fields[i];
      if (i != 3 && i != 4) sample.busy += fields[i];
    }
    times = sample;
    return false;
  });
  return times;
}

std::optional<double> load_between(const CpuTimes& before, const CpuTimes& after) {
  if (after.total <= before.total || after.busy < before.busy) return std::nullopt;
  const auto busy = static_cast<double>(after.busy - before.busy);
  const auto total = static_cast<double>(after.total - before.total);
  const double load = busy / total * 100.0;
  return load > 100.0 ? 100.0 : load;
}

namespace {

// "Uid:\treal\teffective\tsaved\tfs" -> the first three.
std::optional<std::array<std::uint32_t, 3>> uid_field(std::string_view line) {
  if (line.substr(0, 4) != "Uid:") return std::nullopt;
  std::string_view rest = line.substr(4);
  std::array<std::uint32_t, 3> ids{};
  for (std::uint32_t& id : ids) {
    const auto start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    const auto end = rest.find_first_of(" \t");
    const auto value = read_u64(rest.substr(0, end));
    if (!value || *value > UINT32_MAX) return std::nullopt;
    id = static_cast<std::uint32_t>(*value);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  }
  return ids;
}

}  // namespace

std::optional<ProcessStatus> parse_process_status(std::string_view text) {
  std::optional<std::string> name;
  std::optional<std::uint64_t> resident;
  std::optional<std::uint64_t> parent;
  std::optional<std::array<std::uint32_t, 3>> uids;
  bool seen_uid = false;
  for_each_line(text, [&](std::string_view line) {
    if (!name && line.substr(0, 5) == "Name:") {
      // The kernel writes the name after one tab; the name itself may start with spaces.
      std::string_view value = line.substr(5);
      if (!value.empty() && value.front() == '\t') value.remove_prefix(1);
      name = std::string(value);
    }
    if (!resident) resident = kib_field(line, "VmRSS");
    if (!parent) parent = kib_field(line, "PPid");
    if (!seen_uid && line.substr(0, 4) == "Uid:") {
      seen_uid = true;
      uids = uid_field(line);
    }
    return !(name && resident && parent && seen_uid);
  });
  if (!name) return std::nullopt;
  ProcessStatus status;
  status.name = std::move(*name);
  status.resident_kib = resident;
  if (parent && *parent <= UINT32_MAX) status.parent = static_cast<std::uint32_t>(*parent);
  status.uids = uids;
  return status;
}

bool runs_as(const ProcessStatus& status, std::uint32_t uid) {
  return status.uids && (*status.uids)[0] == uid && (*status.uids)[1] == uid &&
         (*status.uids)[2] == uid;
}

std::optional<std::uint32_t> pid_from_name(std::string_view name) {
  if (name.empty() || name.front() == '0') return std::nullopt;
  std::uint32_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return pid;
}

namespace {

std::string_view file_name_of(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string process_display_name(std::optional<std::string_view> exe_target,
                                 std::optional<std::string_view> cmdline,
                                 std::string_view status_name) {
  if (exe_target) {
    std::string_view target = *exe_target;
    // The kernel marks an executable replaced on disk (a package upgrade) this way.
    constexpr std::string_view kDeleted = " (deleted)";
    if (target.ends_with(kDeleted)) target.remove_suffix(kDeleted.size());
    const auto name = file_name_of(target);
    if (!name.empty()) return std::string(name);
  }
  if (cmdline) {
    // Arguments are NUL-separated; a process that rewrote its title may hold spaces instead.
    std::string_view first = cmdline->substr(0, cmdline->find('\0'));
    first = first.substr(0, first.find(' '));
    const auto name = file_name_of(first);
    if (!name.empty()) return std::string(name);
  }
  return std::string(status_name);
}

}  // namespace brivantor::platform::linux_side

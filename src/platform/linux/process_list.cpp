#include "platform/process_list.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/folder_listing.h"
#include "platform/linux/proc_text.h"
#include "platform/linux/test_hooks.h"
#include "platform/linux/text_file.h"

namespace brivantor::platform {
namespace {

constexpr std::size_t kStatusLimit = 1 << 16;
// Only the first argument is wanted; a longer command line is cut, which is harmless.
constexpr std::size_t kCmdlineLimit = 1 << 12;

std::optional<std::string> link_target(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
  if (length <= 0) return std::nullopt;  // other users' processes: permission denied
  return std::string(target, static_cast<std::size_t>(length));
}

}  // namespace

std::string process_list_source() { return linux_side::proc_root(); }

Expected<std::vector<ProcessRecord>> process_list() {
  const std::string& proc_root = linux_side::proc_root();
  const auto folder = Folder::open(proc_root);
  if (!folder) {
    return Expected<std::vector<ProcessRecord>>::failure(std::strerror(errno));
  }
  std::vector<std::uint32_t> pids;
  folder->list(ListDetail::FileMetadata, [&](const FolderEntry& entry) {
    if (entry.kind != EntryKind::Folder) return true;
    if (const auto pid = linux_side::pid_from_name(entry.name)) pids.push_back(*pid);
    return true;
  });
  std::sort(pids.begin(), pids.end());

  std::vector<ProcessRecord> processes;
  processes.reserve(pids.size());
  for (const std::uint32_t pid : pids) {
    // A process may end between the listing and the read; it is then simply not there.
    const std::string folder = proc_root + "/" + std::to_string(pid);
    const auto text = linux_side::read_regular_file(folder + "/status", kStatusLimit);
    if (!text) continue;
    auto status = linux_side::parse_process_status(*text);
    if (!status) continue;
    const auto exe = link_target(folder + "/exe");
    const auto cmdline =
        exe ? std::nullopt : linux_side::read_regular_file(folder + "/cmdline", kCmdlineLimit);
    std::string name = linux_side::process_display_name(
        exe ? std::optional<std::string_view>(*exe) : std::nullopt,
        cmdline ? std::optional<std::string_view>(*cmdline) : std::nullopt, status->name);
    processes.push_back(ProcessRecord{pid, std::move(name), status->resident_kib});
  }
  return processes;
}

Status end_process(std::uint32_t pid) {
  // kill() reads 0 and negative values as process groups (0 is our own, -1 is everything).
  if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) {
    return Status::failure(std::strerror(EINVAL));
  }
  if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0) return Status::failure(std::strerror(errno));
  return {};
}

std::uint32_t own_process_id() { return static_cast<std::uint32_t>(::getpid()); }

bool is_this_program(std::uint32_t pid) {
  if (pid == own_process_id()) return true;
  struct stat info {};
  return ::lstat(("/proc/self/task/" + std::to_string(pid)).c_str(), &info) == 0;
}

}  // namespace brivantor::platform

#include "platform/process_list.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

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
    ProcessRecord record{pid, std::move(name), status->resident_kib, status->parent};
    record.own = linux_side::runs_as(*status, static_cast<std::uint32_t>(::getuid()));
    processes.push_back(std::move(record));
  }
  return processes;
}

namespace {

// The process at the other end of a local socket, as the kernel saw it connect or listen.
std::optional<std::uint32_t> socket_peer(const std::string& path) {
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) return std::nullopt;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (handle < 0) return std::nullopt;
  std::optional<std::uint32_t> peer;
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockopt(handle, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
      credentials.pid > 0) {
    peer = static_cast<std::uint32_t>(credentials.pid);
  }
  ::close(handle);
  return peer;
}

// ":1", ":1.0", "unix:1" -> the X server's socket; a remote display has none here.
std::string x_socket(std::string_view display) {
  if (display.substr(0, 5) == "unix:") display.remove_prefix(4);
  if (display.empty() || display.front() != ':') return {};
  display.remove_prefix(1);
  const auto end = display.find('.');
  const std::string_view number = display.substr(0, end);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return {};
  return "/tmp/.X11-unix/X" + std::string(number);
}

std::string wayland_socket(const char* name, const char* runtime) {
  if (name == nullptr || name[0] == '\0') return {};
  if (name[0] == '/') return name;
  if (runtime == nullptr || runtime[0] != '/') return {};
  return std::string(runtime) + "/" + name;
}

}  // namespace

std::vector<std::uint32_t> display_server_processes() {
  std::vector<std::uint32_t> pids;
  const char* display = std::getenv("DISPLAY");
  for (const std::string& path :
       {display != nullptr ? x_socket(display) : std::string(),
        wayland_socket(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"))}) {
    if (const auto pid = socket_peer(path)) pids.push_back(*pid);
  }
  return pids;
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

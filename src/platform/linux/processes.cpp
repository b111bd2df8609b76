#include "platform/processes.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace brivantor::platform {
namespace {

std::string error_text(int code) { return std::strerror(code); }

}  // namespace

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

bool running_as_superuser() { return ::geteuid() == 0; }

std::optional<std::string> program_folder() {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !program.has_parent_path()) return std::nullopt;
  return program.parent_path().string();
}

std::optional<std::string> find_on_search_path(const std::string& name,
                                               const std::string& search_path) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = search_path.find(':', start);
    const std::string folder = search_path.substr(start, end - start);
    // An empty entry means the working folder; a program is never picked up from there.
    if (!folder.empty() && folder.front() == '/') {
      const std::string candidate = folder + "/" + name;
      if (is_executable_file(candidate)) return candidate;
    }
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

Expected<ChildOutcome> run_child(const ChildRun& run) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return Expected<ChildOutcome>::failure(error_text(errno));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 2);
  if (!run.working_folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, run.working_folder.c_str());
  }

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(run.program.c_str()));
  for (const auto& arg : run.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  std::vector<char*> given_environment;
  if (run.environment) {
    for (const auto& entry : *run.environment)
      given_environment.push_back(const_cast<char*>(entry.c_str()));
    given_environment.push_back(nullptr);
  }

  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, run.program.c_str(), &actions, nullptr, argv.data(),
                                    run.environment ? given_environment.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (spawned != 0) {
    ::close(pipe_ends[0]);
    return Expected<ChildOutcome>::failure(error_text(spawned));
  }

  ChildOutcome outcome;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got > 0) {
      outcome.output.append(buffer, static_cast<std::size_t>(got));
      if (run.on_output) run.on_output(std::string_view(buffer, static_cast<std::size_t>(got)));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipe_ends[0]);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Expected<ChildOutcome>::failure(error_text(errno));
  }
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

ModuleEntry load_module_entry(const std::string& path, const std::string& name) {
  ModuleEntry found;
  // Functions are bound on first call, as the loader does for a program's own libraries: binding
  // every function of the web view's hundred-odd libraries at once costs the window's start tens
  // of milliseconds. Data references and a missing library still fail here.
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    found.error = reason != nullptr ? reason : "the module cannot be loaded";
    return found;
  }
  found.loaded = true;
  found.address = dlsym(handle, name.c_str());
  if (found.address == nullptr) found.error = "no entry named " + name;
  return found;
}

bool set_environment_variable(const std::string& name, const std::string& value, bool replace) {
  return setenv(name.c_str(), value.c_str(), replace ? 1 : 0) == 0;
}

}  // namespace brivantor::platform

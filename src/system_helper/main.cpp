// brivantor-system: one of the system's own cleaning jobs, run as root after polkit asked the
// administrator (pkexec), or measured without privilege (--preview). It reads nothing from the
// caller's environment, acts only on its fixed folders, never follows a link, and answers one
// line of JSON on standard output.
//
//   brivantor-system JOB [--preview] [JOB'S ARGUMENTS]
//
// --test-root=DIR puts the fixed folders below DIR, for tests only: it is refused whenever the
// helper holds privileges its caller does not have (started by pkexec or sudo, or set-user-id).

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "system_helper/jobs.h"
#include "system_helper/rules.h"
#include "system_helper/tools.h"

namespace {

using brivantor::system_helper::Json;

// Who started the helper, read before its environment is replaced.
struct Caller {
  std::optional<std::uint64_t> pkexec_uid;  // the user pkexec acted for
  bool elevated = false;                    // started with privileges the caller may not have
};

Caller read_caller() {
  Caller caller;
  const char* pkexec_uid = std::getenv("PKEXEC_UID");
  if (pkexec_uid != nullptr) {
    caller.pkexec_uid = brivantor::system_helper::parse_count(pkexec_uid, 1ULL << 32);
  }
  caller.elevated = pkexec_uid != nullptr || std::getenv("SUDO_UID") != nullptr ||
                    getauxval(AT_SECURE) != 0 || getuid() != geteuid() || getgid() != getegid();
  return caller;
}

int answer(Json json, int code) {
  const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::fputs((text + "\n").c_str(), stdout);
  std::fflush(stdout);
  return code;
}

int refuse(const std::string& message) {
  return answer(Json{{"error", "usage"}, {"message", message}}, 2);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brivantor::system_helper;
  const Caller caller = read_caller();
  use_fixed_environment();
  umask(077);

  if (argc < 2) return refuse("a job is needed");
  const Job* job = find_job(argv[1]);
  if (job == nullptr) return refuse("unknown job");

  bool preview = false;
  std::string test_root;
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--preview") {
      preview = true;
    } else if (arg.starts_with("--test-root=")) {
      test_root = arg.substr(12);
    } else {
      args.push_back(arg);
    }
  }
  if (!test_root.empty() && caller.elevated) return refuse("a test root is refused here");
  if (!test_root.empty() && test_root.front() != '/')
    return refuse("the test root must be absolute");

  const int root_fd =
      open(test_root.empty() ? "/" : test_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd < 0) return refuse("the root cannot be opened");
  const JobContext context{FixedRoot(root_fd), test_root, preview,
                           static_cast<std::int64_t>(std::time(nullptr)), args};
  JobAnswer outcome = job->run(context);

  Json json{{"job", job->name}, {"preview", preview}, {"uid", geteuid()}};
  json["caller_uid"] = caller.pkexec_uid ? Json(*caller.pkexec_uid) : Json(nullptr);
  Json environment = Json::array();
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    environment.push_back(text.substr(0, text.find('=')));
  }
  json["environment"] = std::move(environment);
  json["available"] = true;
  json.update(outcome.json);
  return answer(std::move(json), outcome.exit_code);
}

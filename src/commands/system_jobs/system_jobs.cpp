#include "commands/system_jobs/system_jobs.h"

#include <cstdlib>

#include "platform/processes.h"
#include "platform/system_helper.h"

namespace brivantor::system_jobs {
namespace {

// pkexec's exit codes when polkit refused or the person dismissed the question.
constexpr int kPkexecNotAuthorised = 127;
constexpr int kPkexecDismissed = 126;

Json words(std::string_view fr, std::string_view en) { return Json{{"fr", fr}, {"en", en}}; }

Json label_of(const SystemJob& job) { return words(job.fr, job.en); }

// A folder the tests stand in for the system's root; the helper refuses it whenever pkexec
// started it, so it only ever reaches a helper run by the same user.
std::vector<std::string> test_root_args() {
  const char* root = std::getenv("BRIVANTOR_SYSTEM_TEST_ROOT");
  if (root == nullptr || *root == '\0') return {};
  return {std::string("--test-root=") + root};
}

struct HelperRun {
  bool started = false;
  bool through_pkexec = false;
  int exit_code = -1;
  std::optional<Json> answered;
  std::string output;
};

HelperRun call_helper(const std::string& helper, const SystemJob& job, bool privileged) {
  HelperRun result;
  platform::ChildRun run;
  run.args = {std::string(job.job)};
  if (!privileged) run.args.push_back("--preview");
  for (std::string& arg : test_root_args()) run.args.push_back(std::move(arg));
  run.program = helper;
  if (privileged && !platform::is_administrator()) {
    const auto pkexec = platform::pkexec_path();
    if (!pkexec) return result;
    run.args.insert(run.args.begin(), helper);
    run.program = *pkexec;
    result.through_pkexec = true;
  }
  run.environment = std::vector<std::string>{"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
  const auto outcome = platform::run_child(run);
  if (!outcome) return result;
  result.started = true;
  result.exit_code = outcome->exit_code;
  result.output = outcome->output;
  result.answered = helper_json(outcome->output);
  return result;
}

std::uint64_t count_at(const Json& json, const char* key) {
  const auto found = json.find(key);
  return found != json.end() && found->is_number_unsigned() ? found->get<std::uint64_t>() : 0;
}

}  // namespace

const std::vector<SystemJob>& system_jobs() {
  static const std::vector<SystemJob> jobs{
      {"packages", "package-cache", "Paquets téléchargés (APT)", "Downloaded packages (APT)"},
      {"journal", "journal", "Journal du système", "System journal"},
      {"logs", "logs", "Anciens journaux de /var/log", "Rotated logs in /var/log"},
      {"crashes", "crash-reports", "Rapports de plantage du système", "System crash reports"},
      {"snaps", "snap-revisions", "Révisions snap désactivées", "Disabled snap revisions"},
      {"flatpak", "flatpak-unused", "Environnements Flatpak inutilisés", "Unused Flatpak runtimes"},
  };
  return jobs;
}

const SystemJob* find_system_job(std::string_view name) {
  for (const SystemJob& job : system_jobs()) {
    if (job.id == name || job.job == name) return &job;
  }
  return nullptr;
}

std::string system_job_ids_text() {
  std::string text;
  for (const SystemJob& job : system_jobs())
    text += (text.empty() ? "" : ", ") + std::string(job.id);
  return text;
}

std::optional<Json> helper_json(std::string_view output) {
  std::size_t end = output.size();
  while (end > 0) {
    const std::size_t start = output.rfind('\n', end - 1);
    const std::size_t from = start == std::string_view::npos ? 0 : start + 1;
    const std::string_view line = output.substr(from, end - from);
    if (!line.empty() && line.front() == '{') {
      Json parsed = Json::parse(line, nullptr, false);
      if (parsed.is_object()) return parsed;
    }
    if (start == std::string_view::npos) break;
    end = start;
  }
  return std::nullopt;
}

Json job_outcome(const SystemJob& job, bool through_pkexec, int exit_code,
                 const std::optional<Json>& answered) {
  Json outcome{{"id", job.id}, {"job", job.job}, {"label", label_of(job)}};
  outcome["files_deleted"] = answered ? count_at(*answered, "files_deleted") : 0;
  outcome["space_freed"] = answered ? count_at(*answered, "space_freed") : 0;
  if (!answered && through_pkexec &&
      (exit_code == kPkexecNotAuthorised || exit_code == kPkexecDismissed)) {
    outcome["status"] = "not_authorised";
    outcome["message"] = words("non autorisé", "not authorised");
  } else if (answered && answered->value("available", true) == false) {
    outcome["status"] = "unavailable";
    outcome["message"] = words("l'outil n'est pas installé", "the tool is not installed");
  } else if (answered && answered->contains("error")) {
    outcome["status"] = "failed";
    const std::string said = answered->value("message", "");
    outcome["message"] = words(said, said);
  } else if (answered && answered->contains("status")) {
    outcome["status"] = answered->value("status", "failed");
    if (answered->contains("failed")) outcome["failed"] = answered->at("failed");
  } else {
    outcome["status"] = "failed";
    outcome["message"] =
        words("le programme d'aide n'a pas répondu (code " + std::to_string(exit_code) + ")",
              "the helper did not answer (code " + std::to_string(exit_code) + ")");
  }
  return outcome;
}

Answer list_system_jobs() {
  const auto helper = platform::system_helper_path();
  Json jobs = Json::array();
  if (helper) {
    for (const SystemJob& job : system_jobs()) {
      const HelperRun run = call_helper(*helper, job, false);
      // A job whose tool is missing has no row.
      if (!run.answered || run.answered->value("available", true) == false) continue;
      const Json& preview = *run.answered;
      Json row{{"id", job.id}, {"job", job.job}, {"label", label_of(job)}, {"needs_root", true}};
      row["files_count"] = count_at(preview, "files_count");
      row["space_to_free"] = count_at(preview, "space_to_free");
      row["size_known"] = preview.value("size_known", false);
      row["files"] = preview.contains("files") ? preview.at("files") : Json::array();
      jobs.push_back(std::move(row));
    }
  }
  return Answer::ok(Json{{"jobs", std::move(jobs)},
                         {"helper", helper.has_value()},
                         {"administrator", platform::is_administrator()}});
}

Answer run_system_job(std::string_view name) {
  const SystemJob* job = find_system_job(name);
  if (job == nullptr) {
    return Answer::fail(ErrorCode::InvalidArgument, "Tâche système inconnue : " + std::string(name),
                        {std::string(name)});
  }
  const auto helper = platform::system_helper_path();
  if (!helper) {
    return Answer::fail(ErrorCode::Unsupported,
                        "Le programme d'aide brivantor-system n'est pas installé");
  }
  if (!platform::is_administrator() && !platform::pkexec_path()) {
    return Answer::fail(ErrorCode::Unsupported, "pkexec n'est pas installé (paquet pkexec)");
  }
  const HelperRun run = call_helper(*helper, *job, true);
  if (!run.started) {
    return Answer::fail(ErrorCode::Failed, "Le programme d'aide n'a pas pu démarrer");
  }
  return Answer::ok(job_outcome(*job, run.through_pkexec, run.exit_code, run.answered));
}

void record_system_job(const Args& args, const Answer& answer, HistoryRecord& record) {
  const Json& outcome = answer.value();
  record.roots = {args.text("job")};
  record.files = count_at(outcome, "files_deleted");
  record.bytes = count_at(outcome, "space_freed");
  record.actions.push_back(
      {"clean", "system:" + outcome.value("job", std::string()), outcome.value("status", ""), ""});
}

}  // namespace brivantor::system_jobs

#pragma once

// The system's own areas (the package cache, the journal, rotated logs, crash reports, snap
// revisions, Flatpak runtimes), cleaned by brivantor-system one job at a time as root, after
// polkit asked the administrator. This side measures without privilege and starts the jobs; it
// deletes nothing itself.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/answer.h"
#include "core/args.h"
#include "core/history_record.h"
#include "core/json.h"

namespace brivantor::system_jobs {

struct SystemJob {
  std::string_view id;   // the name people give: "packages", "journal"
  std::string_view job;  // the helper's job and the end of its polkit action's id
  std::string_view fr;
  std::string_view en;
};

// Every job, in the order the lists show them.
const std::vector<SystemJob>& system_jobs();

// The job named by its id or by its helper job; null when none is.
const SystemJob* find_system_job(std::string_view name);

// The ids people may name, for usage texts.
std::string system_job_ids_text();

// list_system_jobs_cmd: each job whose tool is on this machine, with what its preview found
// without privilege ("size_known" false where only root may look).
Answer list_system_jobs();

// clean_system_job_cmd: runs the named job through the helper, as root already or through pkexec.
// A refusal or a cancelled authentication is the answer's status "not_authorised".
Answer run_system_job(std::string_view name);

// What the helper answered, read from its output: the last line that is a JSON object.
std::optional<Json> helper_json(std::string_view output);

// The answer of a job from the helper's exit code and JSON (none when it answered nothing).
Json job_outcome(const SystemJob& job, bool through_pkexec, int exit_code,
                 const std::optional<Json>& answered);

// The history's record of one job: its name, what it freed, and how it ended.
void record_system_job(const Args& args, const Answer& answer, HistoryRecord& record);

}  // namespace brivantor::system_jobs

#include "cli/system_clean_command.h"

#include <algorithm>

#include "cli/messages.h"
#include "cli/output.h"
#include "cli/surface_call.h"
#include "cli/text_table.h"
#include "commands/system_jobs/system_jobs.h"

namespace brivantor::cli {
namespace {

bool french() { return message_language() == Language::French; }

// The words of an answer's {"fr", "en"} pair in the person's language.
std::string in_language(const Json& words) {
  const Json& text = field(words, french() ? "fr" : "en");
  return text.is_string() ? printable(text.get<std::string>()) : "";
}

std::string status_text(const Json& outcome) {
  const Json& status = field(outcome, "status");
  const std::string key = status.is_string() ? status.get<std::string>() : "failed";
  const std::string said = in_language(field(outcome, "message"));
  if (key == "done") return french() ? "fait" : "done";
  if (key == "partial") return french() ? "en partie" : "partly done";
  return said.empty() ? printable(key) : said;
}

void show_preview(const Json& listing) {
  std::vector<std::vector<std::string>> rows;
  for (const Json& job : field(listing, "jobs")) {
    const bool known = field(job, "size_known") == true;
    const Json& id = field(job, "id");
    rows.push_back({in_language(field(job, "label")),
                    id.is_string() ? printable(id.get<std::string>()) : "",
                    known ? std::to_string(count_in(field(job, "files_count"))) : "?",
                    known      ? human_size(count_in(field(job, "space_to_free")))
                    : french() ? "taille connue après autorisation"
                               : "size known after authorisation"});
  }
  print_lines(aligned_table({"JOB", "NAME", "FILES", "SIZE"}, rows,
                            {Align::Left, Align::Left, Align::Right, Align::Left}));
  if (field(listing, "helper") != true) {
    print_lines({"", french() ? "note : le programme d'aide brivantor-system n'est pas installé"
                              : "note: the helper brivantor-system is not installed"});
  }
}

}  // namespace

int run_system_clean(const CommandSurface& surface, const std::vector<std::string>& names,
                     bool preview, const PeopleOutput& out) {
  for (const std::string& name : names) {
    if (system_jobs::find_system_job(name) == nullptr) {
      write_line(stderr, "brivantor: " + message("clean.unknown", {printable(name)}) + " (" +
                             system_jobs::system_job_ids_text() + ")");
      return 2;
    }
  }
  if (preview)
    return print_answer(call_and_wait(surface, "list_system_jobs_cmd"), out, show_preview);

  Json answers = Json::object();
  std::vector<std::vector<std::string>> rows;
  int code = 0;
  std::vector<std::string> done;
  for (const std::string& name : names) {
    const std::string id(system_jobs::find_system_job(name)->id);
    if (std::find(done.begin(), done.end(), id) != done.end()) continue;
    done.push_back(id);
    const Answer answer = call_and_wait(surface, "clean_system_job_cmd", Json{{"job", id}});
    answers[id] = answer.as_json();
    if (!answer.is_ok()) {
      code = 1;
      if (!out.json) print_error_answer(answer, out);
      continue;
    }
    const Json& outcome = answer.value();
    if (field(outcome, "status") != "done") code = 1;
    rows.push_back({id, std::to_string(count_in(field(outcome, "files_deleted"))),
                    human_size(count_in(field(outcome, "space_freed"))), status_text(outcome)});
  }
  if (out.json) {
    print_json(answers);
  } else {
    print_lines(aligned_table({"NAME", "DELETED", "FREED", "STATUS"}, rows,
                              {Align::Left, Align::Right, Align::Right, Align::Left}));
  }
  return code;
}

}  // namespace brivantor::cli

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "commands/cleaner/cleaner.h"
#include "commands/schedule/schedule.h"
#include "core/json.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "platform/session.h"
#include "platform/settings_file.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLargestUnit = std::size_t{64} * 1024;

std::optional<std::string> units_folder() {
  const auto config = platform::user_config_folder();
  if (!config) return std::nullopt;
  return *config + "/systemd/user";
}

std::string program_file() { return platform::program_folder().value_or(".") + "/brivantor"; }

std::optional<std::string> systemctl() {
  const char* path = std::getenv("PATH");
  return platform::find_on_search_path("systemctl", path != nullptr ? path : "/usr/bin:/bin");
}

// The user's service manager answers: `show-environment` needs nothing but the connection.
bool user_manager_runs(const std::string& program) {
  const auto outcome = platform::run_child({program, {"--user", "show-environment"}, {}});
  return outcome && outcome->exit_code == 0;
}

Expected<platform::ChildOutcome> user_systemctl(const std::string& program,
                                                std::vector<std::string> args) {
  args.insert(args.begin(), "--user");
  return platform::run_child({program, std::move(args), {}});
}

bool valid_schedule_name(const std::string& name) {
  if (name.rfind("brivantor-", 0) != 0 || name.size() > 200) return false;
  for (const char c : name) {
    // A dot comes from a cleaner's row ("chromium.cache"); the name never holds a slash, so it
    // stays a file name in the units' folder.
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
      return false;
  }
  return name.find("..") == std::string::npos;
}

// Whether the unit file may be replaced or removed: there is none, or the program wrote it.
bool absent_or_ours(const std::string& folder, const std::string& file) {
  errno = 0;
  if (!platform::entry_metadata(folder + "/" + file) && errno == ENOENT) return true;
  const auto text = platform::read_settings_file(folder + "/" + file, kLargestUnit);
  return text.state == platform::SettingsFileState::Read && written_by_program(text.content);
}

// The first of the job's two units that a person wrote by hand, if any.
std::optional<std::string> foreign_unit(const std::string& folder, const std::string& name) {
  for (const char* suffix : {".timer", ".service"}) {
    if (!absent_or_ours(folder, name + suffix)) return name + suffix;
  }
  return std::nullopt;
}

// A unit a person wrote is no schedule of the program's: removing it is refused as for a name
// the program never scheduled, and replacing it as a file that cannot be written.
Answer foreign_unit_refusal(const std::string& folder, const std::string& file, bool removing) {
  const std::string name = file.substr(0, file.rfind('.'));
  if (removing) {
    return Answer::fail(ErrorCode::ScheduleUnknown,
                        "Planification inconnue: " + name + " (" + file +
                            " n'a pas été écrit par Brivantor : laissé tel quel)",
                        {name});
  }
  const std::string path = escape_path(folder + "/" + file);
  return Answer::fail(ErrorCode::WriteFailed,
                      "Erreur écriture " + path + ": unité écrite à la main, laissée telle quelle",
                      {path, "a unit written by hand (left as it is)"});
}

std::string activation_hint(const std::string& name) {
  return "systemctl --user daemon-reload && systemctl --user enable --now " + name + ".timer";
}

}  // namespace

Answer add_schedule(const ScheduleRequest& request) {
  if (const Status problem = schedule_request_problem(request, cleaning_names()); !problem) {
    return Answer::fail(problem);
  }
  const auto folder = units_folder();
  if (!folder)
    return Answer::fail(ErrorCode::ConfigUnknown,
                        "Impossible de trouver le dossier de configuration");
  const std::string name = schedule_name(request);
  if (const auto foreign = foreign_unit(*folder, name))
    return foreign_unit_refusal(*folder, *foreign, false);
  const std::string program = program_file();
  if (auto written = platform::write_user_file(*folder, name + ".service",
                                               schedule_service_unit(request, program), 0644);
      !written) {
    return Answer::fail(ErrorCode::WriteFailed,
                        "Erreur écriture " + name + ".service: " + written.error(),
                        {name + ".service", written.error()});
  }
  if (auto written =
          platform::write_user_file(*folder, name + ".timer", schedule_timer_unit(request), 0644);
      !written) {
    return Answer::fail(ErrorCode::WriteFailed,
                        "Erreur écriture " + name + ".timer: " + written.error(),
                        {name + ".timer", written.error()});
  }
  Json answer{{"name", name},
              {"service_file", escape_path(*folder + "/" + name + ".service")},
              {"timer_file", escape_path(*folder + "/" + name + ".timer")},
              {"active", false},
              {"note", nullptr}};
  const auto control = systemctl();
  if (control && user_manager_runs(*control)) {
    (void)user_systemctl(*control, {"daemon-reload"});
    const auto enabled = user_systemctl(*control, {"enable", "--now", name + ".timer"});
    if (enabled && enabled->exit_code == 0) {
      answer["active"] = true;
      return Answer::ok(answer);
    }
    const std::string refusal = enabled ? utf8_lossy(enabled->output) : enabled.error();
    answer["note"] = "Unités écrites mais minuterie non activée (" + refusal +
                     "). Pour l'activer: " + activation_hint(name);
    answer["note_code"] = error_code_name(ErrorCode::TimerNotEnabled);
    answer["note_details"] = Json::array({refusal, activation_hint(name)});
    return Answer::ok(answer);
  }
  answer["note"] =
      "Unités écrites mais pas encore actives: aucun gestionnaire systemd de l'utilisateur ne "
      "tourne dans cette session. Pour les activer, dans une session de bureau: " +
      activation_hint(name);
  answer["note_code"] = error_code_name(ErrorCode::UnitsNotActive);
  answer["note_details"] = Json::array({activation_hint(name)});
  return Answer::ok(answer);
}

Answer list_schedules() {
  Json listed = Json::array();
  const auto folder = units_folder();
  if (!folder) return Answer::ok(listed);
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() > 6 && file.ends_with(".timer") && file.rfind("brivantor-", 0) == 0) {
      names.push_back(file.substr(0, file.size() - 6));
    }
  }
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    const auto text = platform::read_settings_file(*folder + "/" + name + ".timer", kLargestUnit);
    if (text.state != platform::SettingsFileState::Read) continue;
    const auto request = schedule_from_timer(text.content);
    if (!request) continue;
    Json targets = Json::array();
    for (const auto& target : request->targets) targets.push_back(escape_path(target));
    const bool enabled = fs::exists(*folder + "/timers.target.wants/" + name + ".timer", ec);
    listed.push_back(Json{
        {"name", name},
        {"work", request->work == ScheduledWork::Scan ? "scan" : "clean"},
        {"targets", targets},
        {"period", schedule_period_key(request->period)},
        {"hours", request->period == SchedulePeriod::Hours ? Json(request->hours) : Json(nullptr)},
        {"enabled", enabled},
        {"command", systemd_exec_line(schedule_command(*request, program_file()))}});
  }
  return Answer::ok(listed);
}

Answer remove_schedule(const std::string& name) {
  if (!valid_schedule_name(name))
    return Answer::fail(ErrorCode::ScheduleUnknown, "Planification inconnue: " + escape_path(name),
                        {escape_path(name)});
  const auto folder = units_folder();
  if (!folder)
    return Answer::fail(ErrorCode::ConfigUnknown,
                        "Impossible de trouver le dossier de configuration");
  std::error_code ec;
  if (!fs::exists(*folder + "/" + name + ".timer", ec)) {
    return Answer::fail(ErrorCode::ScheduleUnknown, "Planification inconnue: " + name, {name});
  }
  if (const auto foreign = foreign_unit(*folder, name))
    return foreign_unit_refusal(*folder, *foreign, true);
  const auto control = systemctl();
  const bool manager = control && user_manager_runs(*control);
  if (manager) (void)user_systemctl(*control, {"disable", "--now", name + ".timer"});
  // Without a manager the link a manual `enable` made goes too, so nothing dangles.
  (void)platform::remove_user_file(*folder + "/timers.target.wants", name + ".timer");
  for (const char* suffix : {".timer", ".service"}) {
    if (auto removed = platform::remove_user_file(*folder, name + suffix); !removed) {
      return Answer::fail(ErrorCode::RemoveFailed,
                          "Erreur suppression " + name + suffix + ": " + removed.error(),
                          {name + suffix, removed.error()});
    }
  }
  if (manager) (void)user_systemctl(*control, {"daemon-reload"});
  return Answer::ok(Json{{"removed", name}});
}

}  // namespace brivantor

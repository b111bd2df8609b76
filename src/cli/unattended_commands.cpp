#include "cli/unattended_commands.h"

#include <algorithm>
#include <cstdlib>

#include "cli/messages.h"
#include "cli/output.h"
#include "cli/people_output.h"
#include "cli/surface_call.h"
#include "cli/text_table.h"
#include "cli/unattended_scan.h"
#include "commands/cleaner/cleaner.h"
#include "commands/cleaner/cleaner_rules.h"
#include "commands/guard/guard.h"
#include "commands/guard/notices.h"

namespace brivantor::cli {
namespace {

std::vector<std::string> guard_status_lines(const Json& status) {
  const bool running = field(status, "running") == true;
  std::vector<std::string> lines;
  lines.push_back(running ? message("guard.running", {field(status, "pid").dump()})
                          : message("guard.not_running"));
  lines.push_back(
      message(field(status, "enabled") == true ? "guard.autostart_on" : "guard.autostart_off"));
  lines.push_back(message(field(status, "action") == "notify" ? "guard.action_notify"
                                                              : "guard.action_quarantine"));
  // A running guard says what it really watches; without one, the folders it would watch.
  const Json& watching = field(status, "watching");
  if (running && watching.is_array()) {
    for (const Json& row : watching) {
      const Json& chosen = field(row, "folder");
      const Json& real = field(row, "watching");
      if (real.is_string()) {
        lines.push_back(message("guard.watching", {printable(real.get<std::string>())}));
      } else if (chosen.is_string()) {
        lines.push_back(message("guard.waiting", {printable(chosen.get<std::string>())}));
      }
    }
  } else {
    for (const Json& folder : field(status, "folders")) {
      if (folder.is_string()) {
        lines.push_back(message("guard.chosen", {printable(folder.get<std::string>())}));
      }
    }
  }
  if (field(status, "keep_list_damaged") == true)
    lines.push_back(message("guard.keep_list_damaged"));
  return lines;
}

// The names a cleaning takes, read from the definitions only when a schedule names one.
CLI::Validator known_cleaning_name() {
  return CLI::Validator(
      [](std::string& name) -> std::string {
        static const std::vector<std::string> names = cleaning_names();
        if (std::find(names.begin(), names.end(), name) != names.end()) return {};
        return "unknown category or cleaner: " + printable(name);
      },
      "NAME");
}

int show_guard_status(const CommandSurface& surface, const PeopleOutput& out) {
  const Answer answer = call_and_wait(surface, "get_guard_settings_cmd");
  int code = print_answer(answer, out,
                          [](const Json& status) { print_lines(guard_status_lines(status)); });
  if (code != 0) return code;
  return field(answer.value(), "running") == true ? 0 : 3;
}

// A schedule without a period would silently replace an existing one's period by a default.
std::string period_of(bool daily, bool weekly, bool monthly) {
  if (weekly) return "weekly";
  if (monthly) return "monthly";
  if (daily) return "daily";
  throw CLI::ValidationError("PERIOD", message("schedule.period_required"));
}

int add_schedule_from_command_line(const CommandSurface& surface, const std::string& work,
                                   const std::vector<std::string>& targets,
                                   const std::string& period, const PeopleOutput& out) {
  Json escaped = Json::array();
  for (const auto& target : targets) escaped.push_back(escape_path(target));
  const Answer answer = call_and_wait(
      surface, "add_schedule_cmd", Json{{"work", work}, {"targets", escaped}, {"period", period}});
  return print_answer(answer, out, [](const Json& added) {
    std::vector<std::string> lines{
        "scheduled: " + printable(field(added, "name").get<std::string>()),
        "  " + printable(field(added, "service_file").get<std::string>()),
        "  " + printable(field(added, "timer_file").get<std::string>())};
    if (field(added, "active") == true) {
      lines.push_back("active: the timer is enabled (systemctl --user list-timers)");
    } else if (field(added, "note").is_string()) {
      const Json note{{"error", field(added, "note")},
                      {"error_code", field(added, "note_code")},
                      {"error_details", field(added, "note_details")}};
      lines.push_back("not active yet: " + printable(row_failure_text(note)));
    }
    print_lines(lines);
  });
}

int list_schedules_on_command_line(const CommandSurface& surface, const PeopleOutput& out) {
  return print_answer(call_and_wait(surface, "list_schedules_cmd"), out, [](const Json& listed) {
    if (listed.empty()) {
      print_lines({"no schedule"});
      return;
    }
    std::vector<std::string> lines;
    for (const Json& row : listed) {
      // Settings' automatic scanning schedules by the hour.
      const std::string period =
          field(row, "period") == "hours"
              ? "every " + std::to_string(count_in(field(row, "hours"))) + " hours"
              : field(row, "period").get<std::string>();
      lines.push_back(printable(field(row, "name").get<std::string>()) + "  " + period + "  " +
                      (field(row, "enabled") == true ? "enabled" : "not enabled") + "  " +
                      printable(field(row, "command").get<std::string>()));
    }
    print_lines(lines);
  });
}

}  // namespace

void add_unattended_commands(CLI::App& app, const CommandSurface& surface, bool& json,
                             std::function<int()>& chosen,
                             const std::function<PeopleOutput(bool)>& output_for) {
  static bool status = false;
  static bool verbose = false;
  auto* guard = app.add_subcommand(
      "guard",
      "Watch the downloads folder (and the folders chosen in Settings) and scan each file that "
      "arrives; detections are quarantined and notified. One guard per user.");
  guard->add_flag("--status", status,
                  "Say whether a guard runs and what it watches (exit 3: not running)");
  guard->add_flag("--verbose", verbose, "Print one JSON line per verdict on stdout");
  guard->add_flag("--json", json, "With --status: print the command's JSON answer");
  guard->callback([&surface, &json, &chosen, output_for] {
    chosen = [&surface, &json, output_for] {
      if (status) return show_guard_status(surface, output_for(json));
      GuardOptions options;
      options.verbose = verbose;
      return run_guard(options, default_guard_policy());
    };
  });

  auto* schedule = app.add_subcommand(
      "schedule",
      "Run scans or cleanings on a calendar (systemd user timers; missed runs catch up)");
  schedule->require_subcommand(1, 1);
  static std::vector<std::string> targets;
  static bool daily = false, weekly = false, monthly = false;
  auto periods = [&json](CLI::App* sub) {
    auto* day = sub->add_flag("--daily", daily, "Every day (one period is required)");
    auto* week = sub->add_flag("--weekly", weekly, "Every week");
    auto* month = sub->add_flag("--monthly", monthly, "Every month");
    day->excludes(week)->excludes(month);
    week->excludes(month);
    sub->add_flag("--json", json, "Print the command's JSON answer");
  };
  auto* scan = schedule->add_subcommand(
      "scan",
      "Schedule a scan: quick (the home's usual folders), full (the whole system) or PATH; "
      "what it finds is quarantined");
  scan->add_option("TARGET", targets, "quick, full or a folder's path")->required()->expected(1);
  periods(scan);
  scan->callback([&surface, &json, &chosen, output_for] {
    const std::string period = period_of(daily, weekly, monthly);
    chosen = [&surface, &json, output_for, period] {
      return add_schedule_from_command_line(surface, "scan", targets, period, output_for(json));
    };
  });
  auto* clean = schedule->add_subcommand(
      "clean", "Schedule the cleaning of categories or cleaners (see brivantor clean --list)");
  clean
      ->add_option("NAME", targets,
                   cleaning::category_keys_text() + ", or a cleaner or row of clean --list")
      ->required()
      ->check(known_cleaning_name());
  periods(clean);
  clean->callback([&surface, &json, &chosen, output_for] {
    const std::string period = period_of(daily, weekly, monthly);
    chosen = [&surface, &json, output_for, period] {
      return add_schedule_from_command_line(surface, "clean", targets, period, output_for(json));
    };
  });
  auto* listing = schedule->add_subcommand("list", "List the schedules");
  listing->add_flag("--json", json, "Print the command's JSON answer");
  listing->callback([&surface, &json, &chosen, output_for] {
    chosen = [&surface, &json, output_for] {
      return list_schedules_on_command_line(surface, output_for(json));
    };
  });
  static std::string name;
  auto* remove = schedule->add_subcommand("remove", "Remove a schedule by its name (see list)");
  remove->add_option("NAME", name, "The schedule's name")->required();
  remove->add_flag("--json", json, "Print the command's JSON answer");
  remove->callback([&surface, &json, &chosen, output_for] {
    chosen = [&surface, &json, output_for] {
      return print_answer(call_and_wait(surface, "remove_schedule_cmd", Json{{"name", name}}),
                          output_for(json), [](const Json&) { print_lines({"removed: " + name}); });
    };
  });
}

void tell_scheduled_result(std::string_view verb, int exit_code) {
  const char* started_by = std::getenv("BRIVANTOR_RUN_BY");
  if (started_by == nullptr || std::string_view(started_by) != "schedule") return;
  if (verb != "scan" && verb != "clean") return;
  const ScheduledJob job = verb == "scan" ? ScheduledJob::Scan : ScheduledJob::Clean;
  // Bounded in time (platform::kNotificationLimitMs): a bus that never answers cannot hold the
  // scheduled run; without a server the notice goes to stderr, which the journal keeps.
  tell(scheduled_result_notice(notice_language(), job, exit_code,
                               job == ScheduledJob::Scan ? kept_scheduled_finds() : std::nullopt));
}

}  // namespace brivantor::cli

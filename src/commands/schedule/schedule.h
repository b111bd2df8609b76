#pragma once

// Scheduled scans and cleanings: systemd user units that run the same command line a person
// runs, on a calendar, catching up at the next start a run missed while the machine was off.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/answer.h"
#include "core/expected.h"

namespace brivantor {

enum class ScheduledWork { Scan, Clean };
// `Hours`: every `ScheduleRequest::hours` hours (Settings' automatic scanning interval).
enum class SchedulePeriod { Daily, Weekly, Monthly, Hours };

inline constexpr std::uint32_t kMostScheduleHours = 168;

struct ScheduleRequest {
  ScheduledWork work = ScheduledWork::Scan;
  // A scan: "quick", "full" or one absolute path. A cleaning: its category keys.
  std::vector<std::string> targets;
  SchedulePeriod period = SchedulePeriod::Daily;
  std::uint32_t hours = 0;  // with `Hours`: 1 to kMostScheduleHours
};

std::optional<SchedulePeriod> schedule_period_from_key(std::string_view key);
std::string_view schedule_period_key(SchedulePeriod period);

// Why a request cannot be scheduled, or success. `categories` are the known cleaning keys.
Status schedule_request_problem(const ScheduleRequest& request,
                                const std::vector<std::string>& categories);

// The units' name: "brivantor-scan-quick", "brivantor-clean-logs-temp",
// "brivantor-scan-path-<SHA-256 of the path, in hex>". One schedule per job: the same job scheduled
// again takes the new period.
std::string schedule_name(const ScheduleRequest& request);

// The command line of the scheduled run, the program first: what a person would type.
std::vector<std::string> schedule_command(const ScheduleRequest& request,
                                          const std::string& program);

// The ExecStart value for `words`: each word quoted for systemd, specifiers and variables kept
// literal.
std::string systemd_exec_line(const std::vector<std::string>& words);

// The timer's calendar lines. Every N hours, counted from midnight: one repeating line where N
// divides a day; otherwise the week's instants one by one (from Monday midnight), the calendar
// having no repetition across days, so only the week's last gap may be shorter.
std::vector<std::string> schedule_calendar(const ScheduleRequest& request);

std::string schedule_service_unit(const ScheduleRequest& request, const std::string& program);
std::string schedule_timer_unit(const ScheduleRequest& request);

// Whether a unit's text begins with the comment line both units are written with: only such
// units are ever replaced or removed; a unit a person wrote under the same name is left alone.
bool written_by_program(std::string_view unit_text);

// The request a timer unit written by `schedule_timer_unit` was made for.
std::optional<ScheduleRequest> schedule_from_timer(std::string_view timer_text);

// The commands: writing the units and enabling their timer (or saying plainly how, when no user
// manager runs), listing them, and removing one by name. A timer left inactive comes with a
// `note`, its code `note_code` (units_not_active, timer_not_enabled) and the values it names
// `note_details` (the manager's refusal if any, then the command that activates it).
Answer add_schedule(const ScheduleRequest& request);
Answer list_schedules();
Answer remove_schedule(const std::string& name);

}  // namespace brivantor

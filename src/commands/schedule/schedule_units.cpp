#include <algorithm>
#include <array>

#include "commands/schedule/schedule.h"
#include "core/json.h"
#include "platform/sha256.h"

namespace brivantor {
namespace {

struct PeriodRow {
  SchedulePeriod period;
  std::string_view key;
  std::string_view calendar;
};
constexpr std::array<PeriodRow, 4> kPeriods = {{{SchedulePeriod::Daily, "daily", "daily"},
                                                {SchedulePeriod::Weekly, "weekly", "weekly"},
                                                {SchedulePeriod::Monthly, "monthly", "monthly"},
                                                {SchedulePeriod::Hours, "hours", ""}}};

constexpr std::array<std::string_view, 7> kWeekDays = {"Mon", "Tue", "Wed", "Thu",
                                                       "Fri", "Sat", "Sun"};

constexpr std::string_view kMarker = "# brivantor-schedule: ";

std::string_view work_key(ScheduledWork work) {
  return work == ScheduledWork::Scan ? "scan" : "clean";
}

bool has_control_character(const std::string& text) {
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// The full digest: two folders never share a unit name, so one schedule never replaces another.
std::string path_digest(const std::string& path) {
  platform::Sha256 digest;
  digest.update(path.data(), path.size());
  return digest.hex_digest();
}

// Bounds a scheduled run: a run that hangs (after its summary, or on a notification server that
// never answers) is stopped before the next one is due, so it never blocks the later runs.
std::string_view run_time_limit(ScheduledWork work) {
  return work == ScheduledWork::Scan ? "18h" : "1h";
}

// Specifiers are expanded in most settings: "%" stays literal as "%%".
std::string literal_specifiers(const std::string& text) {
  std::string literal;
  for (const char c : text) literal += c == '%' ? std::string("%%") : std::string(1, c);
  return literal;
}

std::string marker_line(const ScheduleRequest& request) {
  Json marker{{"work", work_key(request.work)},
              {"targets", request.targets},
              {"period", schedule_period_key(request.period)}};
  if (request.period == SchedulePeriod::Hours) marker["hours"] = request.hours;
  return std::string(kMarker) + marker.dump() + "\n";
}

std::string description(const ScheduleRequest& request) {
  std::string what;
  for (const auto& target : request.targets) what += (what.empty() ? "" : " ") + target;
  std::string text =
      std::string(request.work == ScheduledWork::Scan ? "Brivantor scheduled scan ("
                                                      : "Brivantor scheduled cleaning (") +
      escape_path(what) + ", " +
      (request.period == SchedulePeriod::Hours ? "every " + std::to_string(request.hours) + " hours"
                                               : std::string(schedule_period_key(request.period))) +
      ")";
  return literal_specifiers(text);
}

}  // namespace

std::optional<SchedulePeriod> schedule_period_from_key(std::string_view key) {
  for (const auto& row : kPeriods) {
    if (row.key == key) return row.period;
  }
  return std::nullopt;
}

std::string_view schedule_period_key(SchedulePeriod period) {
  for (const auto& row : kPeriods) {
    if (row.period == period) return row.key;
  }
  return "daily";
}

Status schedule_request_problem(const ScheduleRequest& request,
                                const std::vector<std::string>& categories) {
  if (request.period == SchedulePeriod::Hours &&
      (request.hours < 1 || request.hours > kMostScheduleHours)) {
    const std::string hours = std::to_string(request.hours);
    return Status::failure(ErrorCode::InvalidArgument,
                           "Intervalle invalide (1 à 168 heures): " + hours, {hours});
  }
  if (request.targets.empty()) {
    return Status::failure(ErrorCode::InvalidArgument,
                           request.work == ScheduledWork::Scan
                               ? "Cible d'analyse manquante (quick, full ou chemin)"
                               : "Catégorie de nettoyage manquante");
  }
  if (request.work == ScheduledWork::Scan) {
    if (request.targets.size() != 1) {
      return Status::failure(ErrorCode::InvalidArgument,
                             "Une seule cible d'analyse par planification");
    }
    const std::string& target = request.targets.front();
    if (target == "quick" || target == "full") return {};
    if (target.empty() || target.front() != '/') {
      return Status::failure(
          ErrorCode::ScheduleTarget,
          "Cible d'analyse invalide (quick, full ou chemin absolu): " + escape_path(target),
          {escape_path(target)});
    }
    // Unit files are UTF-8 text, one setting a line.
    if (has_control_character(target) || escape_path(target) != target) {
      return Status::failure(ErrorCode::ScheduleUnwritable,
                             "Chemin non planifiable (caractères de contrôle ou UTF-8 invalide): " +
                                 escape_path(target),
                             {escape_path(target)});
    }
    return {};
  }
  for (const auto& category : request.targets) {
    if (std::find(categories.begin(), categories.end(), category) == categories.end()) {
      return Status::failure(ErrorCode::InvalidArgument,
                             "Catégorie inconnue: " + escape_path(category),
                             {escape_path(category)});
    }
  }
  return {};
}

std::string schedule_name(const ScheduleRequest& request) {
  std::string name = "brivantor-" + std::string(work_key(request.work));
  if (request.work == ScheduledWork::Scan) {
    const std::string& target = request.targets.front();
    if (target == "quick" || target == "full") return name + "-" + target;
    return name + "-path-" + path_digest(target);
  }
  std::vector<std::string> sorted = request.targets;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (const auto& category : sorted) name += "-" + category;
  return name;
}

std::vector<std::string> schedule_command(const ScheduleRequest& request,
                                          const std::string& program) {
  std::vector<std::string> words{program};
  if (request.work == ScheduledWork::Scan) {
    // Unattended: what is found is set aside, never deleted.
    words.insert(words.end(), {"scan", "--quarantine"});
    const std::string& target = request.targets.front();
    if (target == "full") {
      words.push_back("/");
    } else if (target != "quick") {
      words.push_back(target);
    }
    return words;
  }
  words.push_back("clean");
  words.insert(words.end(), request.targets.begin(), request.targets.end());
  return words;
}

std::string systemd_exec_line(const std::vector<std::string>& words) {
  std::string line;
  for (const auto& word : words) {
    if (!line.empty()) line += ' ';
    line += '"';
    for (const char c : word) {
      if (c == '\\' || c == '"') {
        line += '\\';
        line += c;
      } else if (c == '%') {
        line += "%%";
      } else if (c == '$') {
        line += "$$";
      } else {
        line += c;
      }
    }
    line += '"';
  }
  return line;
}

std::string schedule_service_unit(const ScheduleRequest& request, const std::string& program) {
  // A program removed with its package leaves the units behind: the run is then skipped quietly
  // instead of failing every day.
  std::string unit = marker_line(request) + "[Unit]\nDescription=" + description(request) +
                     "\nConditionPathExists=" + literal_specifiers(program) +
                     "\n\n[Service]\nType=oneshot\n"
                     "Environment=BRIVANTOR_RUN_BY=schedule\n"
                     "ExecStart=" +
                     systemd_exec_line(schedule_command(request, program)) + "\n";
  // A scan that found something ends with 1: the run did its job (and said so).
  if (request.work == ScheduledWork::Scan) unit += "SuccessExitStatus=1\n";
  unit += "TimeoutStartSec=" + std::string(run_time_limit(request.work)) + "\n";
  unit += "Nice=10\nIOSchedulingClass=idle\n";
  return unit;
}

std::vector<std::string> schedule_calendar(const ScheduleRequest& request) {
  if (request.period != SchedulePeriod::Hours) {
    for (const auto& row : kPeriods) {
      if (row.period == request.period) return {std::string(row.calendar)};
    }
  }
  const std::uint32_t every = std::clamp<std::uint32_t>(request.hours, 1, kMostScheduleHours);
  const auto two_digits = [](std::uint32_t n) {
    return std::string(n < 10 ? "0" : "") + std::to_string(n);
  };
  if (every == 24) return {"*-*-* 00:00:00"};
  if (24 % every == 0) return {"*-*-* 00/" + two_digits(every) + ":00:00"};
  std::vector<std::string> lines;
  for (std::uint32_t at = 0; at < kMostScheduleHours; at += every) {
    lines.push_back(std::string(kWeekDays[at / 24]) + " *-*-* " + two_digits(at % 24) + ":00:00");
  }
  return lines;
}

std::string schedule_timer_unit(const ScheduleRequest& request) {
  std::string calendar;
  for (const auto& line : schedule_calendar(request)) calendar += "OnCalendar=" + line + "\n";
  return marker_line(request) + "[Unit]\nDescription=" + description(request) + "\n\n[Timer]\n" +
         calendar +
         "Persistent=true\nRandomizedDelaySec=10min\n\n[Install]\nWantedBy=timers.target\n";
}

bool written_by_program(std::string_view unit_text) {
  return unit_text.substr(0, kMarker.size()) == kMarker;
}

std::optional<ScheduleRequest> schedule_from_timer(std::string_view timer_text) {
  if (timer_text.substr(0, kMarker.size()) != kMarker) return std::nullopt;
  const auto end = timer_text.find('\n');
  const Json marker =
      Json::parse(timer_text.substr(kMarker.size(), end - kMarker.size()), nullptr, false);
  if (!marker.is_object()) return std::nullopt;
  ScheduleRequest request;
  const std::string work = marker.value("work", std::string());
  if (work != "scan" && work != "clean") return std::nullopt;
  request.work = work == "scan" ? ScheduledWork::Scan : ScheduledWork::Clean;
  const auto period = schedule_period_from_key(marker.value("period", std::string()));
  if (!period) return std::nullopt;
  request.period = *period;
  if (request.period == SchedulePeriod::Hours) {
    const auto hours = marker.find("hours");
    if (hours == marker.end() || !hours->is_number_unsigned()) return std::nullopt;
    const auto every = hours->get<std::uint64_t>();
    if (every < 1 || every > kMostScheduleHours) return std::nullopt;
    request.hours = static_cast<std::uint32_t>(every);
  }
  const auto targets = marker.find("targets");
  if (targets == marker.end() || !targets->is_array()) return std::nullopt;
  for (const auto& target : *targets) {
    if (!target.is_string()) return std::nullopt;
    request.targets.push_back(target.get<std::string>());
  }
  if (request.targets.empty()) return std::nullopt;
  return request;
}

}  // namespace brivantor

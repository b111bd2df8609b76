#include "cli/unattended_scan.h"

#include "cli/messages.h"
#include "cli/output.h"
#include "cli/text_table.h"
#include "commands/guard/unattended_choice.h"

namespace brivantor::cli {
namespace {

std::optional<ScheduledFinds> scheduled_finds;

std::string reason_line(const LeftFind& find) {
  return find.package ? message("scan.packaged", {printable(find.path), printable(*find.package)})
                      : message("scan.doubtful", {printable(find.path)});
}

}  // namespace

SetAsidePlan plan_set_aside(const Json& records) {
  SetAsidePlan plan;
  const Finds all = infected_in(records);
  std::size_t at = 0;
  for (const Json& record : records) {
    if (!(field(record, "is_infected") == true) || !field(record, "path").is_string()) continue;
    const std::size_t i = at++;
    const Json& package = field(record, "package");
    const std::optional<std::string> owner =
        package.is_string() ? std::optional(package.get<std::string>()) : std::nullopt;
    if (unattended_choice(all.reasons[i], owner) == UnattendedChoice::SetAside) {
      plan.certain.paths.push_back(all.paths[i]);
      plan.certain.reasons.push_back(all.reasons[i]);
      plan.certain.scanned.push_back(all.scanned[i]);
    } else {
      plan.left.push_back({all.paths[i], all.reasons[i], owner});
    }
  }
  return plan;
}

std::vector<std::string> left_in_place_lines(const std::vector<LeftFind>& left) {
  std::vector<std::string> lines;
  for (const auto& find : left) {
    lines.push_back(message("scan.left_in_place", {printable(find.path), printable(find.threat)}));
  }
  return lines;
}

void keep_scheduled_finds(const SetAsidePlan& plan, const Json& moved) {
  ScheduledFinds finds;
  if (field(moved, "quarantined").is_array())
    finds.quarantined = field(moved, "quarantined").size();
  if (field(moved, "failed").is_array()) finds.not_moved = field(moved, "failed").size();
  if (field(moved, "error").is_string()) finds.not_moved = plan.certain.paths.size();
  for (const auto& find : plan.left)
    finds.left_in_place.push_back(reason_line(find) + " (" + find.threat + ")");
  scheduled_finds = std::move(finds);
}

std::optional<ScheduledFinds> kept_scheduled_finds() { return scheduled_finds; }

}  // namespace brivantor::cli

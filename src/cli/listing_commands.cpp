#include "cli/listing_commands.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cli/people_output.h"
#include "cli/surface_call.h"
#include "cli/text_table.h"

namespace brivantor::cli {
namespace {

std::string fixed(double value, int decimals) {
  if (!std::isfinite(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

double real_of(const Json& value) { return value.is_number() ? value.get<double>() : NAN; }

std::string text_of(const Json& value) {
  return value.is_string() ? printable(value.get<std::string>()) : "";
}

void show_disk(const Json& stats) {
  const std::vector<std::vector<std::string>> rows = {
      {"Total", human_size(count_in(field(stats, "total_size")))},
      {"Used", human_size(count_in(field(stats, "used_size")))},
      {"Free", human_size(count_in(field(stats, "free_size")))},
      {"Used %", fixed(real_of(field(stats, "percentage_used")), 1) + " %"},
      {"Large files", std::to_string(count_in(field(stats, "large_files_count")))},
      {"Large files size", human_size(count_in(field(stats, "large_files_size")))},
  };
  print_lines(aligned_table({"FIGURE", "VALUE"}, rows, {Align::Left, Align::Right}));
}

void show_large(const Json& files) {
  std::vector<std::vector<std::string>> rows;
  for (const Json& file : files) {
    rows.push_back({human_size(count_in(field(file, "size"))), text_of(field(file, "modified")),
                    text_of(field(file, "path"))});
  }
  print_lines(
      aligned_table({"SIZE", "MODIFIED", "PATH"}, rows, {Align::Right, Align::Left, Align::Left}));
}

void show_top(const Json& hogs) {
  std::vector<std::vector<std::string>> rows;
  for (const Json& hog : hogs) {
    const double megabytes = real_of(field(hog, "memory_mb"));
    const std::string memory =
        std::isfinite(megabytes) && megabytes >= 0
            ? human_size(static_cast<std::uint64_t>(std::llround(megabytes * 1024.0 * 1024.0)))
            : "-";
    rows.push_back({std::to_string(count_in(field(hog, "pid"))), memory,
                    fixed(real_of(field(hog, "memory_percent")), 1), text_of(field(hog, "name"))});
  }
  print_lines(aligned_table({"PID", "MEMORY", "%MEM", "NAME"}, rows,
                            {Align::Right, Align::Right, Align::Right, Align::Left}));
}

void show_startup(const Json& programs) {
  std::vector<std::vector<std::string>> rows;
  for (const Json& program : programs) {
    const bool enabled =
        field(program, "enabled").is_boolean() && field(program, "enabled").get<bool>();
    rows.push_back(
        {text_of(field(program, "name")), enabled ? "yes" : "no", text_of(field(program, "path"))});
  }
  print_lines(
      aligned_table({"NAME", "ENABLED", "PATH"}, rows, {Align::Left, Align::Left, Align::Left}));
}

}  // namespace

int run_disk(const CommandSurface& surface, const PeopleOutput& out) {
  return print_answer(call_and_wait(surface, "analyze_disk_cmd"), out, show_disk);
}

int run_large(const CommandSurface& surface, std::uint32_t count,
              std::optional<std::uint32_t> depth, const PeopleOutput& out) {
  // On a terminal every level is searched unless told otherwise; the window bounds its walk.
  const std::uint32_t levels = depth.value_or(std::numeric_limits<std::uint32_t>::max());
  return print_answer(
      call_and_wait(surface, "find_large_files_cmd", Json{{"limit", count}, {"depth", levels}}),
      out, show_large);
}

int run_top(const CommandSurface& surface, const PeopleOutput& out) {
  return print_answer(call_and_wait(surface, "get_memory_hogs_cmd"), out, show_top);
}

int run_startup(const CommandSurface& surface, const PeopleOutput& out) {
  return print_answer(call_and_wait(surface, "get_startup_programs_cmd"), out, show_startup);
}

}  // namespace brivantor::cli

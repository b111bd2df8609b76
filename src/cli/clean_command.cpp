#include "cli/clean_command.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "cli/people_output.h"
#include "cli/surface_call.h"
#include "cli/text_table.h"

namespace brivantor::cli {
namespace {

constexpr std::string_view kCleanCategory = "clean_category_cmd";

std::string text_of(const Json& value) {
  return value.is_string() ? printable(value.get<std::string>()) : "";
}

bool wanted(const std::vector<std::string>& categories, const std::string& key) {
  return categories.empty() ||
         std::find(categories.begin(), categories.end(), key) != categories.end();
}

// Each category once, in the order named.
std::vector<std::string> without_repeats(const std::vector<std::string>& categories) {
  std::vector<std::string> once;
  for (const auto& key : categories) {
    if (std::find(once.begin(), once.end(), key) == once.end()) once.push_back(key);
  }
  return once;
}

// The summary first, then each file once: a folder that two categories share (LOCALAPPDATA holds
// both browser and application caches) lists its files under the first category named, and the
// total counts them once, as a cleaning would delete them once. Each category's own row keeps
// its figures.
void show_preview(const Json& results, const std::vector<std::string>& categories) {
  std::vector<std::vector<std::string>> files;
  std::unordered_set<std::string> seen;
  std::uint64_t all_space = 0;
  for (const Json& file : field(results, "files")) {
    const std::string key =
        field(file, "category").is_string() ? field(file, "category").get<std::string>() : "";
    const std::string path =
        field(file, "path").is_string() ? field(file, "path").get<std::string>() : "";
    if (!wanted(categories, key) || !seen.insert(path).second) continue;
    all_space += count_in(field(file, "size"));
    files.push_back({human_size(count_in(field(file, "size"))), printable(key), printable(path)});
  }

  std::vector<std::vector<std::string>> totals;
  for (const Json& category : field(results, "categories")) {
    const std::string key = field(category, "category").is_string()
                                ? field(category, "category").get<std::string>()
                                : "";
    if (!wanted(categories, key)) continue;
    totals.push_back({printable(key), std::to_string(count_in(field(category, "files_count"))),
                      human_size(count_in(field(category, "space_to_free")))});
  }
  totals.push_back({"total", std::to_string(files.size()), human_size(all_space)});
  print_lines(aligned_table({"CATEGORY", "FILES", "SIZE"}, totals,
                            {Align::Left, Align::Right, Align::Right}));
  if (files.empty()) return;
  print_lines({""});
  print_lines(
      aligned_table({"SIZE", "CATEGORY", "PATH"}, files, {Align::Right, Align::Left, Align::Left}));
}

// The scan's answer cut down to the named categories, for --json.
Json preview_json(Json results, const std::vector<std::string>& categories) {
  if (categories.empty()) return results;
  const auto drop = [&categories](Json& list) {
    Json kept = Json::array();
    for (Json& item : list) {
      if (field(item, "category").is_string() &&
          wanted(categories, field(item, "category").get<std::string>())) {
        kept.push_back(std::move(item));
      }
    }
    list = std::move(kept);
  };
  drop(results["categories"]);
  drop(results["files"]);
  std::uint64_t files = 0;
  std::uint64_t space = 0;
  for (const Json& category : field(results, "categories")) {
    files += count_in(field(category, "files_count"));
    space += count_in(field(category, "space_to_free"));
  }
  results["total_files"] = files;
  results["total_space"] = space;
  return results;
}

}  // namespace

std::vector<std::string> clean_category_keys(const CommandSurface& surface) {
  for (const Command& command : surface.table()) {
    if (command.name != kCleanCategory) continue;
    for (const ArgSpec& arg : command.args) {
      if (arg.key == "category") return arg.choices;
    }
  }
  return {};
}

int run_clean_preview(const CommandSurface& surface, const std::vector<std::string>& categories,
                      const PeopleOutput& out) {
  Answer answer = call_and_wait(surface, "scan_for_cleaning_cmd");
  if (!answer.is_ok()) {
    print_error_answer(answer, out);
    return 1;
  }
  if (out.json) {
    print_json(preview_json(answer.release_value(), categories));
  } else {
    show_preview(answer.value(), categories);
  }
  return 0;
}

int run_clean(const CommandSurface& surface, const std::vector<std::string>& categories,
              const PeopleOutput& out) {
  Json answers = Json::object();
  std::vector<std::vector<std::string>> rows;
  int code = 0;
  for (const auto& key : without_repeats(categories)) {
    // The parser lets only known keys through, and the command refuses any other.
    const Answer answer = call_and_wait(surface, kCleanCategory, Json{{"category", key}});
    answers[key] = answer.as_json();
    if (!answer.is_ok()) {
      code = 1;
      if (!out.json) print_error_answer(answer, out);
      continue;
    }
    const Json& result = answer.value();
    rows.push_back({key, std::to_string(count_in(field(result, "files_deleted"))),
                    human_size(count_in(field(result, "space_freed"))),
                    text_of(field(result, "status"))});
  }
  if (out.json) {
    print_json(answers);
  } else {
    print_lines(aligned_table({"CATEGORY", "DELETED", "FREED", "STATUS"}, rows,
                              {Align::Left, Align::Right, Align::Right, Align::Left}));
  }
  return code;
}

}  // namespace brivantor::cli

#include "cli/clean_command.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "cli/messages.h"
#include "cli/output.h"
#include "cli/people_output.h"
#include "cli/surface_call.h"
#include "cli/text_table.h"

namespace brivantor::cli {
namespace {

constexpr std::string_view kCleanCategory = "clean_category_cmd";
constexpr std::string_view kCleanCleaners = "clean_cleaners_cmd";
constexpr std::string_view kListCleaners = "list_cleaners_cmd";

std::string text_of(const Json& value) {
  return value.is_string() ? printable(value.get<std::string>()) : "";
}

std::string raw_text(const Json& value) {
  return value.is_string() ? value.get<std::string>() : std::string();
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Each name once, in the order named.
std::vector<std::string> without_repeats(const std::vector<std::string>& names) {
  std::vector<std::string> once;
  for (const auto& name : names) {
    if (!contains(once, name)) once.push_back(name);
  }
  return once;
}

// The words of a note or label in the person's language.
std::string in_language(const Json& words) {
  return text_of(field(words, message_language() == Language::French ? "fr" : "en"));
}

void print_notes(const Json& notes) {
  std::vector<std::string> lines;
  for (const Json& note : notes.is_array() ? notes : Json::array()) {
    const std::string words = in_language(note);
    if (!words.empty()) lines.push_back("note: " + words);
  }
  if (lines.empty()) return;
  print_lines({""});
  print_lines(lines);
}

// The names people may give: category keys, cleaner ids and row ids.
struct Names {
  std::vector<std::string> categories;
  std::vector<std::string> cleaners;  // ids and row ids, as named
};

// The cleaners' ids and rows the surface lists; nothing when the listing fails.
std::vector<std::string> listed_cleaner_names(const CommandSurface& surface) {
  std::vector<std::string> names;
  const Answer answer = call_and_wait(surface, kListCleaners);
  if (!answer.is_ok()) return names;
  for (const Json& cleaner : field(answer.value(), "cleaners")) {
    names.push_back(raw_text(field(cleaner, "id")));
    for (const Json& row : field(cleaner, "rows")) names.push_back(raw_text(field(row, "id")));
  }
  return names;
}

// Sorts the names out, or says which one is unknown (bad usage).
std::optional<Names> sort_names(const CommandSurface& surface,
                                const std::vector<std::string>& given) {
  Names names;
  const auto categories = clean_category_keys(surface);
  std::optional<std::vector<std::string>> cleaners;
  for (const std::string& name : without_repeats(given)) {
    if (contains(categories, name)) {
      names.categories.push_back(name);
      continue;
    }
    if (!cleaners) cleaners = listed_cleaner_names(surface);
    if (!contains(*cleaners, name)) {
      write_line(stderr, "brivantor: " + message("clean.unknown", {printable(name)}) +
                             " (see brivantor clean --list)");
      return std::nullopt;
    }
    names.cleaners.push_back(name);
  }
  return names;
}

// Whether a file record or a cleaner entry is among the named ones: a category named, its
// cleaner named whole, or its row named.
bool row_named(const Names& names, const std::string& row) {
  if (contains(names.cleaners, row)) return true;
  const auto dot = row.find('.');
  return dot != std::string::npos && contains(names.cleaners, row.substr(0, dot));
}

bool file_wanted(const Names& names, bool all, const Json& file) {
  return all || contains(names.categories, raw_text(field(file, "category"))) ||
         row_named(names, raw_text(field(file, "cleaner")));
}

// The summary first, then each file once: a folder that two categories share (LOCALAPPDATA holds
// both browser and application caches) lists its files under the first category named, and the
// total counts them once, as a cleaning would delete them once. Each category's and cleaner's
// own row keeps its figures.
void show_preview(const Json& results, const Names& names, bool all) {
  std::vector<std::vector<std::string>> files;
  std::unordered_set<std::string> seen;
  std::uint64_t all_space = 0;
  for (const Json& file : field(results, "files")) {
    if (!file_wanted(names, all, file)) continue;
    const std::string path = raw_text(field(file, "path"));
    if (!seen.insert(path).second) continue;
    all_space += count_in(field(file, "size"));
    files.push_back({human_size(count_in(field(file, "size"))), text_of(field(file, "category")),
                     printable(path)});
  }

  std::vector<std::vector<std::string>> totals;
  for (const Json& category : field(results, "categories")) {
    const std::string key = raw_text(field(category, "category"));
    if (!all && !contains(names.categories, key)) continue;
    totals.push_back({printable(key), std::to_string(count_in(field(category, "files_count"))),
                      human_size(count_in(field(category, "space_to_free")))});
  }
  for (const std::string& name : names.cleaners) {
    for (const Json& cleaner : field(results, "cleaners")) {
      const std::string id = raw_text(field(cleaner, "id"));
      const Json* figures = id == name ? &cleaner : nullptr;
      for (const Json& row : field(cleaner, "rows")) {
        if (raw_text(field(row, "id")) == name) figures = &row;
      }
      if (figures == nullptr) continue;
      const bool running = field(cleaner, "running") == true;
      const bool root = field(cleaner, "needs_root") == true;
      totals.push_back({printable(name) + (running ? " (running)"
                                           : root  ? " (needs root)"
                                                   : ""),
                        std::to_string(count_in(field(*figures, "files_count"))),
                        human_size(count_in(field(*figures, "space_to_free")))});
    }
  }
  totals.push_back({"total", std::to_string(files.size()), human_size(all_space)});
  print_lines(aligned_table({names.cleaners.empty() ? "CATEGORY" : "NAME", "FILES", "SIZE"}, totals,
                            {Align::Left, Align::Right, Align::Right}));
  if (!files.empty()) {
    print_lines({""});
    print_lines(aligned_table({"SIZE", "CATEGORY", "PATH"}, files,
                              {Align::Right, Align::Left, Align::Left}));
  }
  print_notes(field(results, "notes"));
}

// The scan's answer cut down to the named categories and cleaners, for --json.
Json preview_json(Json results, const Names& names) {
  const auto keep_only = [](Json& list, const auto& wanted) {
    Json kept = Json::array();
    for (Json& item : list) {
      if (wanted(item)) kept.push_back(std::move(item));
    }
    list = std::move(kept);
  };
  keep_only(results["categories"], [&](const Json& category) {
    return contains(names.categories, raw_text(field(category, "category")));
  });
  keep_only(results["files"], [&](const Json& file) { return file_wanted(names, false, file); });
  keep_only(results["cleaners"], [&](const Json& cleaner) {
    if (contains(names.categories, raw_text(field(cleaner, "category")))) return true;
    if (row_named(names, raw_text(field(cleaner, "id")))) return true;
    for (const Json& row : field(cleaner, "rows")) {
      if (row_named(names, raw_text(field(row, "id")))) return true;
    }
    return false;
  });
  std::uint64_t files = 0;
  std::uint64_t space = 0;
  std::uint64_t unique_files = 0;
  std::uint64_t unique_space = 0;
  std::unordered_set<std::string> seen;
  for (const Json& file : field(results, "files")) {
    ++files;
    space += count_in(field(file, "size"));
    if (seen.insert(raw_text(field(file, "path"))).second) {
      ++unique_files;
      unique_space += count_in(field(file, "size"));
    }
  }
  results["total_files"] = files;
  results["total_space"] = space;
  results["unique_files"] = unique_files;
  results["unique_bytes"] = unique_space;
  return results;
}

std::string yes_no(const Json& value) { return value == true ? "yes" : "no"; }

void show_cleaners(const Json& listing) {
  std::vector<std::vector<std::string>> rows;
  for (const Json& cleaner : field(listing, "cleaners")) {
    const std::string id = raw_text(field(cleaner, "id"));
    std::string row_names;
    for (const Json& row : field(cleaner, "rows")) {
      std::string row_id = raw_text(field(row, "id"));
      if (row_id.starts_with(id + ".")) row_id = row_id.substr(id.size() + 1);
      row_names += (row_names.empty() ? "" : ",") + row_id;
    }
    rows.push_back({printable(id), printable(row_names), in_language(field(cleaner, "label")),
                    text_of(field(cleaner, "group")), yes_no(field(cleaner, "found")),
                    yes_no(field(cleaner, "running")), yes_no(field(cleaner, "needs_root"))});
  }
  print_lines(aligned_table(
      {"CLEANER", "ROWS", "LABEL", "GROUP", "FOUND", "RUNNING", "NEEDS ROOT"}, rows,
      {Align::Left, Align::Left, Align::Left, Align::Left, Align::Left, Align::Left, Align::Left}));
  print_notes(field(listing, "notes"));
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

int run_clean_list(const CommandSurface& surface, const PeopleOutput& out) {
  return print_answer(call_and_wait(surface, kListCleaners), out, show_cleaners);
}

int run_clean_preview(const CommandSurface& surface, const std::vector<std::string>& given,
                      const PeopleOutput& out) {
  const auto names = sort_names(surface, given);
  if (!names) return 2;
  Answer answer = call_and_wait(surface, "scan_for_cleaning_cmd");
  if (!answer.is_ok()) {
    print_error_answer(answer, out);
    return 1;
  }
  const bool all = given.empty();
  if (out.json) {
    print_json(all ? answer.release_value() : preview_json(answer.release_value(), *names));
  } else {
    show_preview(answer.value(), *names, all);
  }
  return 0;
}

int run_clean(const CommandSurface& surface, const std::vector<std::string>& given,
              const PeopleOutput& out) {
  const auto names = sort_names(surface, given);
  if (!names) return 2;
  Json answers = Json::object();
  std::vector<std::vector<std::string>> rows;
  Json notes = Json::array();
  int code = 0;
  for (const auto& key : names->categories) {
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
  if (!names->cleaners.empty()) {
    const Answer answer = call_and_wait(surface, kCleanCleaners, Json{{"ids", names->cleaners}});
    answers["cleaners"] = answer.as_json();
    if (!answer.is_ok()) {
      code = 1;
      if (!out.json) print_error_answer(answer, out);
    } else {
      const Json& result = answer.value();
      for (const Json& cleaner : field(result, "cleaners")) {
        const std::string skipped = raw_text(field(cleaner, "skipped"));
        rows.push_back({text_of(field(cleaner, "id")),
                        std::to_string(count_in(field(cleaner, "files_deleted"))),
                        human_size(count_in(field(cleaner, "space_freed"))),
                        skipped.empty() ? text_of(field(result, "status"))
                                        : "skipped (" + printable(skipped) + ")"});
      }
      notes = field(result, "notes");
    }
  }
  if (out.json) {
    print_json(answers);
  } else {
    print_lines(
        aligned_table({names->cleaners.empty() ? "CATEGORY" : "NAME", "DELETED", "FREED", "STATUS"},
                      rows, {Align::Left, Align::Right, Align::Right, Align::Left}));
    print_notes(notes);
  }
  return code;
}

}  // namespace brivantor::cli

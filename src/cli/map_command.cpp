#include "cli/map_command.h"

#include <algorithm>
#include <cstdint>

#include "cli/messages.h"
#include "cli/output.h"
#include "cli/surface_call.h"
#include "cli/text_table.h"
#include "core/cancel.h"

namespace brivantor::cli {
namespace {

// du lists every child of the folder; the map keeps this many and sums the rest in one row.
constexpr std::uint32_t kChildrenShown = 1000;

std::string text_of(const Json& value) { return value.is_string() ? value.get<std::string>() : ""; }

std::string child_path(const std::string& root, const Json& child) {
  if (text_of(field(child, "kind")) == "rest") return "(the other entries)";
  const std::string name = text_of(field(child, "name"));
  return root.ends_with('/') ? root + name : root + "/" + name;
}

std::vector<std::string> row(const Json& node, const std::string& path, bool growth) {
  std::vector<std::string> cells{human_size(count_in(field(node, "size"))),
                                 std::to_string(count_in(field(node, "files")))};
  if (growth) cells.push_back(growth_text(field(node, "growth")));
  cells.push_back(printable(path));
  return cells;
}

// Largest growth first; children whose growth is unknown after every known one, by size.
std::vector<const Json*> by_growth(const Json& children) {
  std::vector<const Json*> sorted;
  for (const Json& child : children) sorted.push_back(&child);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Json* a, const Json* b) {
    const Json& ga = field(*a, "growth");
    const Json& gb = field(*b, "growth");
    if (ga.is_number_integer() != gb.is_number_integer()) return ga.is_number_integer();
    return ga.is_number_integer() && ga.get<std::int64_t>() > gb.get<std::int64_t>();
  });
  return sorted;
}

bool stopped(const Answer& answer) {
  return answer.is_ok() && field(answer.value(), "status") == std::string(kCancelledCode);
}

void print_table(const Json& result, bool growth) {
  std::vector<std::string> header{"SIZE", "FILES"};
  std::vector<Align> align{Align::Right, Align::Right};
  if (growth) {
    header.push_back("CHANGE");
    align.push_back(Align::Right);
  }
  header.push_back("PATH");
  align.push_back(Align::Left);
  print_lines(aligned_table(header, map_rows(result, growth), align));
  const std::uint64_t unreadable = count_in(field(result, "unreadable"));
  if (unreadable > 0) {
    write_line(stderr, "brivantor: " + std::to_string(unreadable) +
                           " folders could not be read and count as empty");
  }
}

int run_export(const CommandSurface& surface, const MapChoice& choice, const PeopleOutput& out) {
  Json args{{"file", *choice.export_file}};
  if (choice.root) args["rootPath"] = *choice.root;
  const Answer answer = call_and_wait(surface, "export_disk_map_cmd", std::move(args));
  const int code = print_answer(answer, out, [](const Json& result) {
    write_line(stdout, message("map.exported", {printable(text_of(field(result, "file"))),
                                                human_size(count_in(field(result, "size"))),
                                                std::to_string(count_in(field(result, "files"))),
                                                printable(text_of(field(result, "root_path")))}));
  });
  if (!stopped(answer)) return code;
  if (!out.json) write_line(stderr, "brivantor: the map was stopped before its end");
  return 1;
}

int run_import(const CommandSurface& surface, const MapChoice& choice, const PeopleOutput& out) {
  const Json args{{"file", *choice.import_file}, {"depth", 1}, {"children", kChildrenShown}};
  const Answer answer = call_and_wait(surface, "import_disk_map_cmd", args);
  return print_answer(answer, out, [](const Json& result) {
    const Json& source = field(result, "source");
    const std::string program = text_of(field(source, "program"));
    const std::string time = text_of(field(source, "time"));
    write_line(stderr,
               "brivantor: " + message("map.imported",
                                       {program.empty() ? "?" : printable(program),
                                        time.empty() ? "?" : day_text(message_language(), time)}));
    print_table(result, false);
  });
}

}  // namespace

std::string growth_text(const Json& growth) {
  if (!growth.is_number_integer()) return "?";
  const auto change = growth.get<std::int64_t>();
  if (change == 0) return "0 B";
  const std::uint64_t size =
      change > 0 ? static_cast<std::uint64_t>(change) : 0 - static_cast<std::uint64_t>(change);
  return (change > 0 ? "+" : "-") + human_size(size);
}

std::string day_text(Language language, const std::string& rfc3339) {
  // YYYY-MM-DD at the start; anything else is shown as written.
  if (rfc3339.size() < 10 || rfc3339[4] != '-' || rfc3339[7] != '-') return rfc3339;
  const std::string month = rfc3339.substr(5, 2);
  const std::string day = rfc3339.substr(8, 2);
  const std::string month_name = std::string(message_in(language, "month." + month));
  if (month_name == "month." + month) return rfc3339;
  return std::to_string(std::stoi(day)) + " " + month_name + " " + rfc3339.substr(0, 4);
}

std::vector<std::vector<std::string>> map_rows(const Json& answer, bool growth) {
  const std::string root = text_of(field(answer, "root_path"));
  const Json& tree = field(answer, "tree");
  std::vector<std::vector<std::string>> rows;
  if (!tree.is_object()) return rows;
  rows.push_back(row(tree, root, growth));
  const Json& children = field(tree, "children");
  if (!children.is_array()) return rows;
  if (growth) {
    for (const Json* child : by_growth(children))
      rows.push_back(row(*child, child_path(root, *child), true));
  } else {
    for (const Json& child : children) rows.push_back(row(child, child_path(root, child), false));
  }
  return rows;
}

int run_map(const CommandSurface& surface, const MapChoice& choice, const PeopleOutput& out) {
  if (choice.export_file) return run_export(surface, choice, out);
  if (choice.import_file) return run_import(surface, choice, out);
  Json args{{"depth", 1}, {"children", kChildrenShown}};
  if (choice.root) args["rootPath"] = *choice.root;
  const Answer answer = call_and_wait(surface, "disk_map_cmd", std::move(args));
  const bool since_last = choice.since_last;
  // Stopped by another caller of the same process: said by its status, whatever the words.
  const int code = print_answer(answer, out, [since_last](const Json& result) {
    if (since_last) {
      const Json& previous = field(result, "previous");
      const std::string root = printable(text_of(field(result, "root_path")));
      if (previous.is_object()) {
        write_line(
            stdout,
            message("map.since", {day_text(message_language(), text_of(field(previous, "time")))}));
      } else {
        write_line(stderr, "brivantor: " + message("map.no_earlier", {root}));
      }
    }
    print_table(result, since_last);
  });
  if (!stopped(answer)) return code;
  if (!out.json) write_line(stderr, "brivantor: the map was stopped before its end");
  return 1;
}

}  // namespace brivantor::cli

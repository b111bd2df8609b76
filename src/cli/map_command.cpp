#include "cli/map_command.h"

#include <cstdint>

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

std::vector<std::string> row(const Json& node, const std::string& path) {
  return {human_size(count_in(field(node, "size"))), std::to_string(count_in(field(node, "files"))),
          printable(path)};
}

}  // namespace

std::vector<std::vector<std::string>> map_rows(const Json& answer) {
  const std::string root = text_of(field(answer, "root_path"));
  const Json& tree = field(answer, "tree");
  std::vector<std::vector<std::string>> rows;
  if (!tree.is_object()) return rows;
  rows.push_back(row(tree, root));
  if (field(tree, "children").is_array()) {
    for (const Json& child : field(tree, "children"))
      rows.push_back(row(child, child_path(root, child)));
  }
  return rows;
}

int run_map(const CommandSurface& surface, const std::optional<std::string>& root,
            const PeopleOutput& out) {
  Json args{{"depth", 1}, {"children", kChildrenShown}};
  if (root) args["rootPath"] = *root;
  const Answer answer = call_and_wait(surface, "disk_map_cmd", std::move(args));
  // Stopped by another caller of the same process: said by its status, whatever the words.
  const bool stopped =
      answer.is_ok() && field(answer.value(), "status") == std::string(kCancelledCode);
  const int code = print_answer(answer, out, [](const Json& result) {
    print_lines(aligned_table({"SIZE", "FILES", "PATH"}, map_rows(result),
                              {Align::Right, Align::Right, Align::Left}));
    const std::uint64_t unreadable = count_in(field(result, "unreadable"));
    if (unreadable > 0) {
      write_line(stderr, "brivantor: " + std::to_string(unreadable) +
                             " folders could not be read and count as empty");
    }
  });
  if (!stopped) return code;
  if (!out.json) write_line(stderr, "brivantor: the map was stopped before its end");
  return 1;
}

}  // namespace brivantor::cli

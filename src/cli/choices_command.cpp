#include "cli/choices_command.h"

#include <algorithm>
#include <filesystem>

#include "cli/history_table.h"
#include "cli/messages.h"
#include "cli/output.h"
#include "cli/surface_call.h"
#include "cli/text_table.h"
#include "commands/history/history_export.h"
#include "commands/history/history_reader.h"
#include "commands/keep/keep_list.h"

namespace brivantor::cli {
namespace {

std::string text_of(const Json& value) {
  return value.is_string() ? printable(value.get<std::string>()) : "";
}

std::vector<std::string> entries_of(const Json& listing) {
  std::vector<std::string> entries;
  for (const Json& entry : field(listing, "entries")) {
    if (entry.is_string()) entries.push_back(entry.get<std::string>());
  }
  return entries;
}

void warn_if_any(const Json& listing) {
  if (field(listing, "warning").is_string())
    write_line(stderr, "brivantor: " + text_of(field(listing, "warning")));
}

void show_keep_list(const Json& listing) {
  warn_if_any(listing);
  const std::vector<std::string> entries = entries_of(listing);
  // A damaged list's warning already says why nothing is listed.
  if (entries.empty() && field(listing, "damaged") != true)
    write_line(stdout, message("keep.empty"));
  for (const std::string& entry : entries) write_line(stdout, printable(entry));
}

// Saving over a damaged list would lose what it held: the person repairs or resets it first.
bool refused_while_damaged(const Json& listing) {
  if (field(listing, "damaged") != true) return false;
  const std::string file = keep_list_file().value_or("keep.json");
  write_line(stderr,
             "brivantor: " + message("keep.damaged_refused", {printable(escape_path(file))}));
  return true;
}

int save_entries(const CommandSurface& surface, const std::vector<std::string>& entries,
                 const PeopleOutput& out) {
  return print_answer(call_and_wait(surface, "set_keep_list_cmd", Json{{"entries", entries}}), out,
                      show_keep_list);
}

}  // namespace

std::string typed_path_text(const std::string& typed) {
  if (typed == "~" || typed.starts_with("~/")) return escape_path(typed);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(typed, error);
  return escape_path(error ? typed : absolute.lexically_normal().string());
}

int run_keep_list(const CommandSurface& surface, const PeopleOutput& out) {
  return print_answer(call_and_wait(surface, "get_keep_list_cmd"), out, show_keep_list);
}

int run_keep_add(const CommandSurface& surface, const std::string& path, const PeopleOutput& out) {
  const Answer listing = call_and_wait(surface, "get_keep_list_cmd");
  if (!listing.is_ok()) return print_answer(listing, out, show_keep_list);
  if (refused_while_damaged(listing.value())) return 1;
  std::vector<std::string> entries = entries_of(listing.value());
  entries.push_back(typed_path_text(path));
  return save_entries(surface, entries, out);
}

int run_keep_remove(const CommandSurface& surface, const std::string& path,
                    const PeopleOutput& out) {
  const Answer listing = call_and_wait(surface, "get_keep_list_cmd");
  if (!listing.is_ok()) return print_answer(listing, out, show_keep_list);
  if (refused_while_damaged(listing.value())) return 1;
  std::vector<std::string> entries = entries_of(listing.value());
  // As written in the list, or as the typed path reads once made absolute.
  const std::string typed = typed_path_text(path);
  const auto removed = std::erase_if(
      entries, [&](const std::string& entry) { return entry == path || entry == typed; });
  if (removed == 0) {
    write_line(stderr, "brivantor: not in the keep list: " + printable(path));
    return 1;
  }
  return save_entries(surface, entries, out);
}

int run_keep_reset(const CommandSurface& surface, const PeopleOutput& out) {
  return print_answer(call_and_wait(surface, "reset_keep_list_cmd"), out, [](const Json& reset) {
    const Json& aside = field(reset, "saved_aside");
    if (!aside.is_string()) {
      write_line(stdout, message("keep.reset_empty"));
      return;
    }
    write_line(stdout, message(field(reset, "was_damaged") == true ? "keep.reset_damaged"
                                                                   : "keep.reset_previous",
                               {text_of(aside)}));
  });
}

int run_allow_file(const CommandSurface& surface, const std::string& path,
                   const PeopleOutput& out) {
  return print_answer(
      call_and_wait(surface, "allow_detection_cmd", Json{{"path", typed_path_text(path)}}), out,
      [](const Json& allowed) {
        write_line(stdout, text_of(field(allowed, "path")) + ": allowed (" +
                               text_of(field(allowed, "sha256")) + ")");
      });
}

int run_allow_list(const CommandSurface& surface, const PeopleOutput& out) {
  return print_answer(call_and_wait(surface, "get_allowed_cmd"), out, [](const Json& listing) {
    warn_if_any(listing);
    std::vector<std::vector<std::string>> rows;
    for (const Json& file : field(listing, "allowed")) {
      const std::string name = text_of(field(file, "name"));
      rows.push_back({text_of(field(file, "sha256")), human_size(count_in(field(file, "size"))),
                      name.empty() ? "(any)" : name, text_of(field(file, "path"))});
    }
    print_lines(aligned_table({"SHA256", "SIZE", "DETECTION", "PATH"}, rows,
                              {Align::Left, Align::Right, Align::Left, Align::Left}));
  });
}

int run_allow_remove(const CommandSurface& surface, const std::string& sha256,
                     const PeopleOutput& out) {
  return print_answer(
      call_and_wait(surface, "remove_allowed_cmd", Json{{"sha256", sha256}}), out,
      [&sha256](const Json&) { write_line(stdout, sha256 + ": no longer allowed"); });
}

int run_history(const CommandSurface&, HistoryFormat format) {
  const auto records = read_history();
  if (format == HistoryFormat::Table) {
    if (records.empty()) {
      write_line(stdout, message("history.empty"));
    } else {
      print_lines(history_table(records));
    }
    return 0;
  }
  const bool csv = format == HistoryFormat::Csv;
  const std::string text = csv ? history_csv(records) : history_json(records);
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (!csv) std::fputc('\n', stdout);
  return 0;
}

}  // namespace brivantor::cli

#include "cli/people.h"

#include <CLI/CLI.hpp>
#include <array>
#include <functional>
#include <optional>

#include "cli/choices_command.h"
#include "cli/clean_command.h"
#include "cli/dupes_command.h"
#include "cli/listing_commands.h"
#include "cli/map_command.h"
#include "cli/output.h"
#include "cli/quarantine_command.h"
#include "cli/scan_command.h"
#include "cli/signatures_command.h"
#include "cli/system_clean_command.h"
#include "cli/unattended_commands.h"
#include "commands/system_jobs/system_jobs.h"
#include "core/console.h"
#include "platform/terminal.h"

namespace brivantor::cli {
namespace {

constexpr std::array<std::string_view, 15> kVerbs = {
    "scan",  "clean",    "disk",   "large", "top",  "startup", "map",    "quarantine",
    "guard", "schedule", "update", "dupes", "keep", "allow",   "history"};

PeopleOutput output_for(bool json) {
  PeopleOutput out;
  out.json = json;
  out.terminal = !json && platform::stdout_is_terminal();
  if (out.terminal) {
    if (const auto columns = platform::terminal_columns()) out.width = *columns;
  }
  return out;
}

// People read tables, not the core's trace: only failures stay, on stderr.
void keep_only_failures() {
  console::set_sink([](std::string_view line, bool is_error) {
    if (is_error) write_line(stderr, line);
  });
}

// keep, allow and history: what the person chose and what was done.
struct ChoiceArgs {
  std::string path;
  std::string sha256;
  bool csv = false;
};

void add_choice_commands(CLI::App& app, const CommandSurface& surface, bool& json,
                         std::function<int()>& chosen, ChoiceArgs& given) {
  std::string& path = given.path;
  auto* keep = app.add_subcommand(
      "keep", "The paths no cleaner selects, no deletion removes and no scan opens");
  keep->require_subcommand(1, 1);
  auto* keep_list = keep->add_subcommand("list", "List the kept paths");
  keep_list->add_flag("--json", json, "Print the command's JSON answer");
  keep_list->callback([&] { chosen = [&] { return run_keep_list(surface, output_for(json)); }; });
  auto* keep_add = keep->add_subcommand("add", "Keep a folder, a file or a glob (~/a/**/cache)");
  keep_add->add_option("PATH", path, "The path or glob")->required();
  keep_add->add_flag("--json", json, "Print the command's JSON answer");
  keep_add->callback(
      [&] { chosen = [&] { return run_keep_add(surface, path, output_for(json)); }; });
  auto* keep_reset = keep->add_subcommand(
      "reset", "Set the stored list aside (a damaged one too) and start an empty list");
  keep_reset->add_flag("--json", json, "Print the command's JSON answer");
  keep_reset->callback([&] { chosen = [&] { return run_keep_reset(surface, output_for(json)); }; });
  auto* keep_remove = keep->add_subcommand("remove", "Stop keeping a path");
  keep_remove->add_option("PATH", path, "The path as listed")->required();
  keep_remove->add_flag("--json", json, "Print the command's JSON answer");
  keep_remove->callback(
      [&] { chosen = [&] { return run_keep_remove(surface, path, output_for(json)); }; });

  auto* allow = app.add_subcommand(
      "allow", "Allow a file's present content: scans report it as allowed, not infected");
  allow->require_subcommand(0, 1);
  allow->add_option("PATH", path, "The file whose present content is allowed");
  allow->add_flag("--json", json, "Print the command's JSON answer");
  allow->callback([&] {
    if (!chosen && path.empty()) throw CLI::ValidationError("PATH", "name a file, or list|remove");
    if (!chosen) chosen = [&] { return run_allow_file(surface, path, output_for(json)); };
  });
  auto* allow_list = allow->add_subcommand("list", "List the allowed contents");
  allow_list->add_flag("--json", json, "Print the command's JSON answer");
  allow_list->callback([&] { chosen = [&] { return run_allow_list(surface, output_for(json)); }; });
  std::string& sha256 = given.sha256;
  auto* allow_remove = allow->add_subcommand("remove", "Stop allowing a content");
  allow_remove->add_option("HASH", sha256, "Its SHA-256, as listed")->required();
  allow_remove->add_flag("--json", json, "Print the command's JSON answer");
  allow_remove->callback(
      [&] { chosen = [&] { return run_allow_remove(surface, sha256, output_for(json)); }; });

  bool& csv = given.csv;
  auto* history = app.add_subcommand(
      "history", "Print every recorded scan, clean, quarantine, restore and deletion");
  auto* as_json = history->add_flag("--json", json, "As a JSON array, oldest first");
  history->add_flag("--csv", csv, "As CSV, for a spreadsheet")->excludes(as_json);
  history->callback([&] {
    chosen = [&] {
      return run_history(surface, csv    ? HistoryFormat::Csv
                                  : json ? HistoryFormat::Json
                                         : HistoryFormat::Table);
    };
  });
}

}  // namespace

bool is_people_command(std::string_view verb) {
  for (const auto known : kVerbs) {
    if (verb == known) return true;
  }
  return false;
}

int run_people_command(int argc, char** argv, const CommandSurface& surface) {
  CLI::App app{"Brivantor, system cleaner and security scanner", "brivantor"};
  app.require_subcommand(1, 1);
  bool json = false;
  std::function<int()> chosen;

  std::vector<std::string> paths;
  bool set_aside = false;
  auto* scan = app.add_subcommand(
      "scan",
      "Scan files and folders with the malware signatures; with no PATH, the quick scan "
      "of the home folder. Exit code 0 clean, 1 something found, 2 an error.");
  scan->add_option("PATH", paths, "Files and folders to scan (folders with everything below them)");
  scan->add_flag("--quarantine", set_aside,
                 "Move the infected files into the quarantine (see: brivantor quarantine list)");
  scan->add_flag("--json", json, "Print the infected and failed files as JSON");
  scan->callback(
      [&] { chosen = [&] { return run_scan(surface, paths, set_aside, output_for(json)); }; });

  std::vector<std::string> clean_names;
  bool preview = false;
  bool list_cleaners = false;
  auto* clean = app.add_subcommand(
      "clean",
      "Delete what the named categories and cleaners take, list it with --preview, or list the "
      "cleaners with --list. Nothing is deleted without a name.");
  const std::vector<std::string> category_keys = clean_category_keys(surface);
  std::string category_help;
  for (const std::string& key : category_keys)
    category_help += (category_help.empty() ? "" : ", ") + key;
  clean->add_option("NAME", clean_names,
                    "A category (" + category_help +
                        "), a cleaner (firefox) or one of its rows (chromium.cache); see --list");
  auto* preview_flag = clean->add_flag(
      "--preview", preview, "List what would be deleted (everything when no name is given)");
  clean
      ->add_flag("--list", list_cleaners,
                 "List the cleaners: rows, whether found here, running, needing root")
      ->excludes(preview_flag);
  clean->add_flag("--json", json, "Print the commands' JSON answers");
  bool system_areas = false;
  clean->add_flag("--system", system_areas,
                  "The system's own areas (" + system_jobs::system_job_ids_text() +
                      "): --preview measures them, names clean them as root after pkexec asks");
  clean->callback([&] {
    if (system_areas) {
      if (list_cleaners) throw CLI::ValidationError("--system", "--system takes no --list");
      if (!preview && clean_names.empty()) {
        throw CLI::ValidationError("NAME", "name at least one system job (or use --preview)");
      }
      chosen = [&] { return run_system_clean(surface, clean_names, preview, output_for(json)); };
      return;
    }
    if (list_cleaners && !clean_names.empty()) {
      throw CLI::ValidationError("NAME", "--list takes no name");
    }
    if (!preview && !list_cleaners && clean_names.empty()) {
      throw CLI::ValidationError(
          "NAME", "name at least one category or cleaner to clean (or use --preview or --list)");
    }
    chosen = [&] {
      if (list_cleaners) return run_clean_list(surface, output_for(json));
      return preview ? run_clean_preview(surface, clean_names, output_for(json))
                     : run_clean(surface, clean_names, output_for(json));
    };
  });

  auto* disk = app.add_subcommand("disk", "Show the home volume's figures and its large files");
  disk->add_flag("--json", json, "Print the command's JSON answer");
  disk->callback([&] { chosen = [&] { return run_disk(surface, output_for(json)); }; });

  std::uint32_t count = 20;
  auto* large = app.add_subcommand("large", "List the largest files of the home folder");
  large->add_option("-n,--count", count, "How many files (default 20)")
      ->check(CLI::Range(1u, 100000u));
  std::optional<std::uint32_t> large_depth;
  large->add_option("--depth", large_depth, "Levels below the home folder (default: all)")
      ->check(CLI::Range(1u, 100000u));
  large->add_flag("--json", json, "Print the command's JSON answer");
  large->callback(
      [&] { chosen = [&] { return run_large(surface, count, large_depth, output_for(json)); }; });

  auto* top = app.add_subcommand("top", "List the processes that use the most memory");
  top->add_flag("--json", json, "Print the command's JSON answer");
  top->callback([&] { chosen = [&] { return run_top(surface, output_for(json)); }; });

  auto* startup = app.add_subcommand("startup", "List the programs started with the session");
  startup->add_flag("--json", json, "Print the command's JSON answer");
  startup->callback([&] { chosen = [&] { return run_startup(surface, output_for(json)); }; });

  MapChoice map_choice;
  auto* map = app.add_subcommand(
      "map",
      "Show where a folder's space goes, one level down, largest first (like du). Each map is "
      "kept, so the next one of the same folder can tell what grew.");
  map->add_option("PATH", map_choice.root, "The folder to map (default: the home folder)");
  auto* since_last = map->add_flag(
      "--since-last", map_choice.since_last,
      "Show each row's change since the last map of the folder, largest growth first");
  auto* export_to = map->add_option(
      "--export", map_choice.export_file,
      "Write the whole folder in ncdu's export format to FILE (packed when FILE ends in .gz or "
      ".zst); ncdu -f FILE opens it");
  map->add_option("--import", map_choice.import_file,
                  "Show an ncdu export (ncdu -o FILE, plain, gzip or zstd) instead of a folder")
      ->excludes(export_to)
      ->excludes(since_last);
  export_to->excludes(since_last);
  map->add_flag("--json", json, "Print the command's JSON answer");
  map->callback([&] {
    if (map_choice.import_file && map_choice.root)
      throw CLI::ValidationError("PATH", "--import shows the file's own folder: give no PATH");
    chosen = [&] { return run_map(surface, map_choice, output_for(json)); };
  });

  std::vector<std::string> dupes_paths;
  std::uint32_t min_size = 1;
  auto* dupes = app.add_subcommand(
      "dupes",
      "List files present more than once (same content), largest waste first, one block per "
      "group; hard links of one file count once. Acting on them: the window, or "
      "`brivantor call resolve_duplicates_cmd`");
  dupes->add_option("PATH", dupes_paths, "Folders to search (default: the home folder)");
  dupes->add_option("--min-size", min_size, "Smallest file size in bytes (default 1)")
      ->check(CLI::Range(1u, 4294967295u));
  dupes->add_flag("--json", json, "Print the command's JSON answer");
  dupes->callback([&] {
    chosen = [&] { return run_dupes(surface, dupes_paths, min_size, output_for(json)); };
  });

  auto* quarantine = app.add_subcommand(
      "quarantine", "List the quarantined files, restore one, or delete entries for good");
  quarantine->require_subcommand(1, 1);
  auto* listing = quarantine->add_subcommand("list", "List the quarantined files, newest first");
  listing->add_flag("--json", json, "Print the command's JSON answer");
  listing->callback(
      [&] { chosen = [&] { return run_quarantine_list(surface, output_for(json)); }; });

  std::string entry;
  std::optional<std::string> target;
  auto* restore = quarantine->add_subcommand(
      "restore", "Put a quarantined file back where it was (or at TARGET); never replaces a file");
  restore->add_option("ID", entry, "The entry's id, as listed")->required();
  restore->add_option("TARGET", target, "Where to restore it instead of its original path");
  bool and_allow = false;
  restore->add_flag("--allow", and_allow,
                    "Allow its content first, so that later scans report it as allowed");
  restore->add_flag("--json", json, "Print the command's JSON answer");
  restore->callback([&] {
    chosen = [&] {
      return run_quarantine_restore(surface, entry, target, output_for(json), and_allow);
    };
  });

  std::vector<std::string> entries;
  auto* remove = quarantine->add_subcommand("delete", "Delete quarantined entries for good");
  remove->add_option("ID", entries, "The entries' ids, as listed")->required();
  remove->add_flag("--json", json, "Print the command's JSON answer");
  remove->callback(
      [&] { chosen = [&] { return run_quarantine_delete(surface, entries, output_for(json)); }; });

  auto* update = app.add_subcommand(
      "update",
      "Update the signatures in Brivantor's own folder when they are the ones in use (the "
      "system's set is kept by the system's updater). Exit code 0 updated or nothing to do, 1 "
      "failed.");
  update->add_flag("--json", json, "Print the command's JSON answer");
  update->callback([&] { chosen = [&] { return run_update(surface, output_for(json)); }; });

  add_unattended_commands(app, surface, json, chosen, output_for);
  ChoiceArgs choice_args;
  add_choice_commands(app, surface, json, chosen, choice_args);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? 0 : 2;
  }
  keep_only_failures();
  const int code = chosen ? chosen() : 2;
  tell_scheduled_result(argv[1], code);
  return code;
}

}  // namespace brivantor::cli

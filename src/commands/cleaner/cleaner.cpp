#include "commands/cleaner/cleaner.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "commands/cleaner/cleaner_folders.h"
#include "commands/cleaner/cleaner_rules.h"
#include "commands/cleaner/cleaner_walk.h"
#include "commands/keep/keep_list.h"
#include "core/console.h"
#include "core/event_names.h"
#include "platform/files.h"
#include "platform/uuid.h"

namespace brivantor {
namespace {

using cleaning::Definition;
using cleaning::Machine;
using cleaning::Sweeper;
using cleaning::SweptFile;
using cleaning::Tally;

bool exists(const std::string& path) { return platform::entry_metadata(path).has_value(); }

std::string now_rfc3339() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
  return rfc3339_utc(seconds.count(), static_cast<std::uint32_t>(nanos.count()));
}

CleanResult finished(std::string operation, std::uint32_t files, std::uint64_t bytes) {
  return CleanResult{platform::random_uuid(), std::move(operation), files, bytes,
                     now_rfc3339(),           "completed"};
}

std::string counts_text(std::uint32_t files, std::uint64_t bytes) {
  return std::to_string(files) + " files, " + std::to_string(bytes) + " bytes freed";
}

Json words_json(const cleaning::Words& words) { return Json{{"fr", words.fr}, {"en", words.en}}; }

// ---- The Windows layout: each category's folder list and name rule. ----

void clean_folders(const std::vector<std::string>& folders, const cleaning::CleanOptions& options,
                   const platform::OpenFiles& in_use, cleaning::CleanTally& tally,
                   bool announce_missing, bool announce) {
  for (const std::string& folder : folders) {
    const bool present = exists(folder);
    if (announce && (present || announce_missing))
      console::info("  Cleaning: " + utf8_lossy(folder));
    if (present) cleaning::clean_directory(folder, options, in_use, tally);
  }
}

CleanResult clean_listed_category(const cleaning::Category& category) {
  cleaning::CleanTally tally;
  const auto folders = category.folders();
  const auto in_use = platform::open_files();
  console::info(std::string(category.lines.start) + std::to_string(folders.size()) +
                std::string(category.lines.start_end));
  const cleaning::CleanOptions options{category.selection, category.remove_emptied_folders,
                                       keep_rules()};
  clean_folders(folders, options, in_use, tally, category.announce_missing, true);
  if (category.extra_pass != nullptr) {
    clean_folders(category.extra_pass(), options, in_use, tally, false, false);
  }
  if (!category.lines.done.empty())
    console::info(std::string(category.lines.done) + counts_text(tally.files, tally.bytes));
  return finished(std::string(category.operation), tally.files, tally.bytes);
}

// ---- The definitions. ----

struct RowFigures {
  const cleaning::Row* row;
  Tally tally;
};

Json cleaner_entry(const Definition& definition, const std::vector<RowFigures>& rows,
                   bool running) {
  Tally total;
  Json row_list = Json::array();
  for (const RowFigures& figures : rows) {
    total.add(figures.tally);
    row_list.push_back(Json{{"id", figures.row->id},
                            {"files_count", figures.tally.files},
                            {"space_to_free", figures.tally.bytes}});
  }
  return Json{
      {"id", definition.id}, {"files_count", total.files},          {"space_to_free", total.bytes},
      {"running", running},  {"needs_root", definition.needs_root}, {"rows", std::move(row_list)}};
}

// Every row of `definition` through `sweeper`; the generic cleaners walk their folders.
std::vector<RowFigures> sweep_definition(
    const Machine& machine, const Definition& definition, Sweeper& sweeper,
    const std::function<bool(const cleaning::Row&, const SweptFile&)>& action) {
  std::vector<RowFigures> figures;
  if (cleaning::is_generic(definition)) {
    const cleaning::Row& row = definition.rows.front();
    Tally tally;
    for (const std::string& root : machine.generic_roots(definition)) {
      tally.add(sweeper.sweep_generic(definition, root,
                                      [&](const SweptFile& file) { return action(row, file); }));
    }
    figures.push_back({&row, tally});
    return figures;
  }
  const cleaning::ResolvedDefinition* resolved = machine.resolved_of(definition);
  if (resolved == nullptr) return figures;
  for (const cleaning::RowSpots& row : resolved->rows) {
    figures.push_back({row.row, sweeper.sweep_row(definition, row, [&](const SweptFile& file) {
                         return action(*row.row, file);
                       })});
  }
  return figures;
}

void scan_listed_category(const cleaning::Category& category, CleaningScan& scan,
                          const std::shared_ptr<const KeepRules>& keep,
                          cleaning::IdentitySet& identities, cleaning::ScanTally& tally) {
  tally.records = &scan.files;
  tally.identities = &identities;
  for (const std::string& folder : category.folders()) {
    if (exists(folder))
      cleaning::scan_directory(folder, category.selection, category.key, tally, keep);
  }
}

Json category_row_json(const cleaning::Category& category, std::uint32_t files,
                       std::uint64_t bytes) {
  return Json{{"category", category.key},
              {"files_count", files},
              {"space_to_free", bytes},
              {"description", category.description},
              {"icon", category.icon}};
}

// The definitions and rows `ids` name, each definition once in the order first named, with the
// rows named (all of them for a definition named whole).
struct Chosen {
  const Definition* definition;
  std::vector<const cleaning::Row*> rows;
};

Expected<std::vector<Chosen>> choose(const cleaning::Catalog& catalog,
                                     const std::vector<std::string>& ids) {
  std::vector<Chosen> chosen;
  const auto entry_of = [&chosen](const Definition* definition) -> Chosen& {
    for (Chosen& one : chosen) {
      if (one.definition == definition) return one;
    }
    chosen.push_back({definition, {}});
    return chosen.back();
  };
  const auto add_row = [](Chosen& one, const cleaning::Row* row) {
    if (std::find(one.rows.begin(), one.rows.end(), row) == one.rows.end()) one.rows.push_back(row);
  };
  for (const std::string& id : ids) {
    const auto dot = id.find('.');
    const Definition* definition = catalog.find(id.substr(0, dot));
    const cleaning::Row* row = nullptr;
    if (definition != nullptr && dot != std::string::npos) {
      for (const cleaning::Row& one : definition->rows) {
        if (one.id == id) row = &one;
      }
    }
    if (definition == nullptr || (dot != std::string::npos && row == nullptr)) {
      return Expected<std::vector<Chosen>>::failure(
          ErrorCode::CleanerUnknown, "Nettoyeur inconnu : " + escape_path(id), {escape_path(id)});
    }
    Chosen& one = entry_of(definition);
    if (row != nullptr) {
      add_row(one, row);
    } else {
      for (const cleaning::Row& each : definition->rows) add_row(one, &each);
    }
  }
  // Rows in their definition's order, whatever order they were named in.
  for (Chosen& one : chosen) {
    std::sort(one.rows.begin(), one.rows.end());
  }
  return chosen;
}

// What a tool's row frees: its places measured before and after the tool runs.
Tally measure_places(const Machine& machine, const Definition& definition,
                     const cleaning::RowSpots& row) {
  Sweeper measure(machine, keep_rules(), false);
  return measure.sweep_row(definition, row, [](const SweptFile&) { return true; });
}

CleanersResult clean_chosen(const Machine& machine, const std::vector<Chosen>& chosen,
                            std::string operation, bool announce) {
  CleanersResult result;
  const auto in_use = platform::open_files();
  Sweeper sweeper(machine, keep_rules(), true);
  const auto remove = [&in_use](const cleaning::Row&, const SweptFile& file) {
    if (file.entry.kind == platform::EntryKind::File && in_use.contains(file.entry.identity))
      return false;
    // Written or replaced since the walk examined it: it stays.
    return file.folder.remove_entry_as_examined(file.entry);
  };
  Tally all;
  for (const Chosen& one : chosen) {
    const Definition& definition = *one.definition;
    CleanerOutcome outcome{definition.id, 0, 0, ""};
    if (definition.needs_root) {
      outcome.skipped = "needs_root";
      result.notes.push_back(cleaning::needs_root_note(definition));
    } else if (machine.running(definition)) {
      outcome.skipped = "running";
      result.notes.push_back(cleaning::running_note(definition));
    } else if (cleaning::is_generic(definition)) {
      if (announce) {
        for (const std::string& root : machine.generic_roots(definition))
          if (exists(root)) console::info("  Cleaning: " + utf8_lossy(root));
      }
      for (const RowFigures& figures : sweep_definition(machine, definition, sweeper, remove)) {
        outcome.files_deleted += figures.tally.files;
        outcome.space_freed += figures.tally.bytes;
      }
    } else if (const auto* resolved = machine.resolved_of(definition)) {
      for (const cleaning::RowSpots& row : resolved->rows) {
        if (std::find(one.rows.begin(), one.rows.end(), row.row) == one.rows.end()) continue;
        if (announce) {
          for (const auto& spot : row.spots)
            console::info("  Cleaning: " + utf8_lossy(spot.spot.path));
        }
        Tally tally;
        if (row.row->tool == cleaning::Tool::PnpmStorePrune) {
          const Tally before = measure_places(machine, definition, row);
          if (auto note = cleaning::run_pnpm_store_prune(definition, machine.variables)) {
            result.notes.push_back(std::move(*note));
          }
          const Tally after = measure_places(machine, definition, row);
          tally.files = before.files > after.files ? before.files - after.files : 0;
          tally.bytes = before.bytes > after.bytes ? before.bytes - after.bytes : 0;
        } else {
          tally = sweeper.sweep_row(definition, row,
                                    [&](const SweptFile& file) { return remove(*row.row, file); });
        }
        outcome.files_deleted += tally.files;
        outcome.space_freed += tally.bytes;
      }
    }
    all.files += outcome.files_deleted;
    all.bytes += outcome.space_freed;
    result.cleaners.push_back(std::move(outcome));
  }
  result.clean = finished(std::move(operation), all.files, all.bytes);
  return result;
}

std::vector<Chosen> category_choice(const Machine& machine, std::string_view key) {
  std::vector<Chosen> chosen;
  for (const Definition& definition : machine.catalog.definitions) {
    if (definition.category != key) continue;
    Chosen one{&definition, {}};
    for (const cleaning::Row& row : definition.rows) one.rows.push_back(&row);
    chosen.push_back(std::move(one));
  }
  return chosen;
}

std::size_t spot_count(const Machine& machine, const std::vector<Chosen>& chosen) {
  std::size_t count = 0;
  for (const Chosen& one : chosen) {
    if (cleaning::is_generic(*one.definition)) {
      count += machine.generic_roots(*one.definition).size();
    } else if (const auto* resolved = machine.resolved_of(*one.definition)) {
      for (const auto& row : resolved->rows) count += row.spots.size();
    }
  }
  return count;
}

}  // namespace

Json to_json(const CleanResult& result) {
  return Json{{"id", result.id},
              {"operation", result.operation},
              {"files_deleted", result.files_deleted},
              {"space_freed", result.space_freed},
              {"timestamp", result.timestamp},
              {"status", result.status}};
}

Json to_json(const CleanersResult& result) {
  Json json = to_json(result.clean);
  Json cleaners = Json::array();
  for (const CleanerOutcome& outcome : result.cleaners) {
    cleaners.push_back(Json{{"id", outcome.id},
                            {"files_deleted", outcome.files_deleted},
                            {"space_freed", outcome.space_freed},
                            {"skipped", outcome.skipped}});
  }
  json["cleaners"] = std::move(cleaners);
  json["notes"] = cleaning::notes_json(result.notes);
  return json;
}

void CleaningScan::write_json(const TextSink& sink) const {
  JsonOut out(sink);
  out.raw("{\"total_files\":").number(std::uint64_t{total_files});
  out.raw(",\"total_space\":").number(total_space);
  out.raw(",\"categories\":").raw(json_text(categories)).raw(",\"files\":");
  files.write_json(out);
  out.raw(",\"unique_files\":").number(std::uint64_t{unique_files});
  out.raw(",\"unique_bytes\":").number(unique_bytes);
  out.raw(",\"cleaners\":").raw(json_text(cleaners));
  out.raw(",\"notes\":").raw(json_text(notes));
  out.raw("}");
}

Json CleaningScan::to_json() const {
  return Json{{"total_files", total_files},   {"total_space", total_space},
              {"categories", categories},     {"files", files.to_json()},
              {"unique_files", unique_files}, {"unique_bytes", unique_bytes},
              {"cleaners", cleaners},         {"notes", notes}};
}

CleaningScan scan_cleanable(const Machine& machine, bool windows_layout, EventSink& window) {
  CleaningScan scan;
  const auto keep = keep_rules();
  std::uint32_t kept = 0;
  std::uint32_t unreadable = 0;
  Sweeper sweeper(machine, keep, false);
  // Cleaners the categories do not take (running, left to the administrator, or beside the
  // Windows layout's folder lists) are measured apart: their files are not the answer's.
  Sweeper aside(machine, keep, false);
  cleaning::IdentitySet identities;
  std::vector<cleaning::Note> notes = machine.catalog.notes;
  const auto measure = [&](const Definition& definition, bool running) {
    const auto figures = sweep_definition(
        machine, definition, aside, [](const cleaning::Row&, const SweptFile&) { return true; });
    scan.cleaners.push_back(cleaner_entry(definition, figures, running));
  };

  for (const cleaning::Category& category : cleaning::kCategories) {
    emit(window, events::kCleanScanProgress,
         Json{{"category", category.key}, {"status", "scanning"}});
    Tally category_tally;
    if (windows_layout) {
      cleaning::ScanTally tally;
      scan_listed_category(category, scan, keep, identities, tally);
      kept += tally.kept;
      unreadable += tally.unreadable;
      scan.unique_files += tally.unique_files;
      scan.unique_bytes += tally.unique_bytes;
      category_tally = Tally{tally.files, tally.bytes};
    } else {
      for (const Definition& definition : machine.catalog.definitions) {
        if (definition.category != category.key || !machine.found(definition)) continue;
        const bool running = machine.running(definition);
        if (running) notes.push_back(cleaning::running_note(definition));
        if (running || definition.needs_root) {
          measure(definition, running);
          continue;
        }
        const auto figures = sweep_definition(
            machine, definition, sweeper, [&](const cleaning::Row& row, const SweptFile& file) {
              scan.files.add(cleaning::path_text(file.path), file.entry.size, definition.category,
                             row.id, file.entry.modified_seconds, file.entry.modified_nanoseconds);
              return true;
            });
        for (const RowFigures& one : figures) category_tally.add(one.tally);
        scan.cleaners.push_back(cleaner_entry(definition, figures, false));
      }
      scan.unique_files += category_tally.files;
      scan.unique_bytes += category_tally.bytes;
    }
    scan.categories.push_back(
        category_row_json(category, category_tally.files, category_tally.bytes));
    emit(window, events::kCleanScanProgress,
         Json{{"category", category.key},
              {"status", "done"},
              {"files", category_tally.files},
              {"space", category_tally.bytes}});
    scan.total_files += category_tally.files;
    scan.total_space += category_tally.bytes;
  }
  if (windows_layout) {
    for (const Definition& definition : machine.catalog.definitions) {
      if (!machine.found(definition)) continue;
      const bool running = machine.running(definition);
      if (running) notes.push_back(cleaning::running_note(definition));
      measure(definition, running);
    }
  }
  kept += sweeper.kept() + aside.kept();
  unreadable += sweeper.unreadable() + aside.unreadable();
  scan.notes = cleaning::notes_json(notes);
  console::info("📊 Scan complete: " + std::to_string(scan.total_files) + " files, " +
                std::to_string(scan.total_space) + " bytes to free");
  if (kept > 0) console::info("🔒 Kept aside: " + std::to_string(kept) + " kept entries");
  if (unreadable > 0) console::info(std::to_string(unreadable) + " folders could not be read");
  return scan;
}

CleaningScan scan_cleanable(EventSink& window) {
  return scan_cleanable(cleaning::read_this_machine(), cleaning::windows_layout(), window);
}

Json scan_for_cleaning(EventSink& window) { return scan_cleanable(window).to_json(); }

Answer to_answer(CleaningScan scan) {
  auto shared = std::make_shared<const CleaningScan>(std::move(scan));
  return Answer::ok_text([shared](const TextSink& sink) { shared->write_json(sink); });
}

Answer scan_for_cleaning_answer(EventSink& window) { return to_answer(scan_cleanable(window)); }

Json cleaning_categories() {
  Json rows = Json::array();
  for (const cleaning::Category& category : cleaning::kCategories) {
    Json groups = Json::array();
    for (const std::string_view group : category.groups)
      if (!group.empty()) groups.push_back(group);
    rows.push_back(Json{{"category", category.key},
                        {"groups", std::move(groups)},
                        {"title_key", category.title_key},
                        {"description_key", category.description_key}});
  }
  return rows;
}

CleanResult clean_category(const Machine& machine, const cleaning::Category& category) {
  const auto chosen = category_choice(machine, category.key);
  console::info(std::string(category.lines.start) + std::to_string(spot_count(machine, chosen)) +
                std::string(category.lines.start_end));
  CleanersResult result = clean_chosen(machine, chosen, std::string(category.operation), true);
  if (!category.lines.done.empty()) {
    console::info(std::string(category.lines.done) +
                  counts_text(result.clean.files_deleted, result.clean.space_freed));
  }
  return result.clean;
}

CleanResult clean_category(const cleaning::Category& category) {
  if (cleaning::windows_layout()) return clean_listed_category(category);
  return clean_category(cleaning::read_this_machine(), category);
}

CleanResult clean_temp_files() { return clean_category(cleaning::category_row("temp")); }
CleanResult clean_browser_cache() { return clean_category(cleaning::category_row("browser")); }
CleanResult clean_log_files() { return clean_category(cleaning::category_row("logs")); }
CleanResult clean_app_cache() { return clean_category(cleaning::category_row("cache")); }

Json list_cleaners(const Machine& machine) {
  Json cleaners = Json::array();
  for (const Definition& definition : machine.catalog.definitions) {
    Json rows = Json::array();
    for (const cleaning::Row& row : definition.rows) {
      rows.push_back(Json{{"id", row.id}, {"label", words_json(row.label)}});
    }
    cleaners.push_back(Json{{"id", definition.id},
                            {"label", words_json(definition.label)},
                            {"group", definition.group},
                            {"category", definition.category},
                            {"needs_root", definition.needs_root},
                            {"found", machine.found(definition)},
                            {"running", machine.running(definition)},
                            {"rows", std::move(rows)}});
  }
  Json groups = Json::array();
  for (const cleaning::Group& group : cleaning::kGroups) {
    groups.push_back(Json{{"id", group.id}, {"label", Json{{"fr", group.fr}, {"en", group.en}}}});
  }
  return Json{{"cleaners", std::move(cleaners)},
              {"groups", std::move(groups)},
              {"notes", cleaning::notes_json(machine.catalog.notes)}};
}

Json list_cleaners() { return list_cleaners(cleaning::read_this_machine()); }

Answer clean_cleaners(const Machine& machine, const std::vector<std::string>& ids) {
  if (ids.empty()) {
    return Answer::fail(ErrorCode::InvalidArgument, "Aucun nettoyeur nommé");
  }
  const auto chosen = choose(machine.catalog, ids);
  if (!chosen) return Answer::fail(chosen);
  return Answer::ok(to_json(clean_chosen(machine, *chosen, "clean_cleaners", false)));
}

Answer clean_cleaners(const std::vector<std::string>& ids) {
  return clean_cleaners(cleaning::read_this_machine(), ids);
}

std::vector<std::string> cleaning_names() {
  std::vector<std::string> names = cleaning::category_keys();
  for (const Definition& definition : cleaning::load_machine_catalog().definitions) {
    names.push_back(definition.id);
    for (const cleaning::Row& row : definition.rows) names.push_back(row.id);
  }
  return names;
}

}  // namespace brivantor

#include "commands/cleaner/cleaner_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>

#include "commands/cleaner/cleaner_walk.h"
#include "core/text.h"
#include "fs/walk_builder.h"
#include "platform/cache_files.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/path_separator.h"
#include "platform/process_list.h"
#include "platform/processes.h"
#include "platform/user_records.h"

namespace brivantor::cleaning {
namespace {

using platform::EntryKind;
using platform::FolderEntry;

std::size_t identity_hash(const platform::FileIdentity& id) {
  return platform::FileIdentityHash{}(id);
}

bool is_zero(const platform::FileIdentity& id) { return id.device == 0 && id.inode == 0; }

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool matches_any(const std::vector<std::string>& patterns, std::string_view name) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return name_matches(pattern, name); });
}

// The program's own folders: settings, history and state, caches, quarantine and signatures.
std::vector<std::string> program_folders() {
  std::vector<std::string> folders;
  for (const auto& folder : {platform::program_config_folder(), platform::program_state_folder(),
                             platform::program_cache_folder()}) {
    if (folder) folders.push_back(*folder);
  }
  if (const auto data = platform::local_app_data_folder()) {
    folders.push_back(join_path(*data, "Brivantor"));
    folders.push_back(join_path(*data, "brivantor"));
  }
  return folders;
}

Fences build_fences(const Catalog& catalog, const std::vector<ResolvedDefinition>& resolved,
                    const Variables& variables) {
  Fences fences;
  for (const std::string& folder : program_folders()) {
    fences.closed.insert(folder);
    fences.closed.insert(platform::resolved_start_folder(folder));
  }
  if (catalog.protected_list) {
    fences.generic_allowed = true;
    for (const PlacePath& path : catalog.protected_list->folders) {
      if (auto literal = literal_path(path, variables)) fences.closed.insert(*literal);
      for (const Spot& spot : expand_path(path, variables)) fences.closed.insert(spot.path);
    }
    fences.generic_never = catalog.protected_list->names;
  }
  for (const ResolvedDefinition& definition : resolved) {
    fences.named.insert(definition.named_folders.begin(), definition.named_folders.end());
    for (const std::string& folder : definition.named_folders) {
      const auto& shallow = definition.shallow_folders;
      if (std::find(shallow.begin(), shallow.end(), folder) == shallow.end())
        fences.named_trees.insert(folder);
    }
    for (const std::string& name : definition.definition->never)
      fences.generic_never.push_back(name);
  }
  return fences;
}

std::set<std::string> running_process_names() {
  std::set<std::string> names;
  const auto list = platform::process_list();
  if (!list) return names;
  const std::uint32_t own = platform::own_process_id();
  for (const platform::ProcessRecord& process : *list) {
    if (process.pid != own) names.insert(process_key(process.name));
  }
  return names;
}

bool admitted(const FolderEntry& entry, bool own_files_only,
              std::optional<std::int64_t> untouched_before) {
  if (own_files_only && !entry.owned_by_user) return false;
  if (!untouched_before) return true;
  return entry.modified_seconds < *untouched_before && entry.accessed_seconds < *untouched_before &&
         (entry.changed_seconds == 0 || entry.changed_seconds < *untouched_before);
}

std::string parent_of(const std::string& path) {
  auto at = path.size();
  while (at > 0 && !platform::is_path_separator(path[at - 1])) --at;
  while (at > 1 && platform::is_path_separator(path[at - 1])) --at;
  return path.substr(0, at);
}

std::string name_of(const std::string& path) {
  auto at = path.size();
  while (at > 0 && !platform::is_path_separator(path[at - 1])) --at;
  return path.substr(at);
}

}  // namespace

bool IdentitySet::insert(platform::FileIdentity identity) {
  if (is_zero(identity)) {
    const bool fresh = !has_zero_;
    has_zero_ = true;
    return fresh;
  }
  if ((count_ + 1) * 10 > slots_.size() * 7) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = identity_hash(identity) & mask;; at = (at + 1) & mask) {
    if (is_zero(slots_[at])) {
      slots_[at] = identity;
      ++count_;
      return true;
    }
    if (slots_[at] == identity) return false;
  }
}

void IdentitySet::grow() {
  std::vector<platform::FileIdentity> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, platform::FileIdentity{});
  const std::size_t mask = slots_.size() - 1;
  for (const auto& identity : old) {
    if (is_zero(identity)) continue;
    std::size_t at = identity_hash(identity) & mask;
    while (!is_zero(slots_[at])) at = (at + 1) & mask;
    slots_[at] = identity;
  }
}

std::string process_key(std::string_view name) {
  std::string key(name);
  text::lower_ascii(key);
  if (key.size() > 4 && key.ends_with(".exe")) key.resize(key.size() - 4);
  return key;
}

const ResolvedDefinition* Machine::resolved_of(const Definition& definition) const {
  for (const ResolvedDefinition& one : resolved) {
    if (one.definition == &definition) return &one;
  }
  return nullptr;
}

bool Machine::running(const Definition& definition) const {
  return std::any_of(
      definition.processes.begin(), definition.processes.end(),
      [this](const std::string& name) { return processes.contains(process_key(name)); });
}

std::vector<std::string> Machine::generic_roots(const Definition& definition) const {
  std::vector<std::string> roots;
  if (!is_generic(definition)) return roots;
  const auto add = [&](const char* name) {
    if (const std::string* folder = variables.find(name)) {
      if (std::find(roots.begin(), roots.end(), *folder) == roots.end()) roots.push_back(*folder);
    }
  };
  if (definition.id == kOtherLogs) add("XDG_STATE_HOME");
  add("XDG_CONFIG_HOME");
  add("XDG_CACHE_HOME");
  return roots;
}

bool Machine::found(const Definition& definition) const {
  if (is_generic(definition)) {
    if (!fences.generic_allowed) return false;
    const auto roots = generic_roots(definition);
    return std::any_of(roots.begin(), roots.end(), [](const std::string& root) {
      const auto facts = platform::entry_metadata(root);
      return facts && facts->kind == EntryKind::Folder;
    });
  }
  const ResolvedDefinition* one = resolved_of(definition);
  return one != nullptr && one->found;
}

Machine read_machine(Catalog catalog, Variables variables,
                     std::optional<std::set<std::string>> processes) {
  Machine machine;
  machine.catalog = std::move(catalog);
  machine.variables = std::move(variables);
  for (const Definition& definition : machine.catalog.definitions) {
    machine.resolved.push_back(resolve_definition(definition, machine.variables));
  }
  machine.fences = build_fences(machine.catalog, machine.resolved, machine.variables);
  machine.processes = processes ? std::move(*processes) : running_process_names();
  return machine;
}

namespace {
std::mutex processes_mutex;
std::optional<std::set<std::string>> processes_override;
}  // namespace

void use_running_processes(std::optional<std::set<std::string>> processes) {
  const std::lock_guard lock(processes_mutex);
  processes_override = std::move(processes);
}

Machine read_this_machine() {
  std::optional<std::set<std::string>> processes;
  {
    const std::lock_guard lock(processes_mutex);
    processes = processes_override;
  }
  return read_machine(load_machine_catalog(), machine_variables(), std::move(processes));
}

struct Sweeper::Rules {
  const Definition* definition = nullptr;
  Take take = Take::EveryFile;
  const std::vector<std::string>* names = nullptr;
  int depth = 0;
  bool own_files_only = false;
  std::optional<std::int64_t> untouched_before;
  bool generic = false;
  Selection selection = Selection::Filtered;  // generic only
  bool links_too = false;                     // the Trash: a trashed link goes as a link
  bool remove_emptied = false;

  bool needs_database_mark() const { return generic || take == Take::Logs || take == Take::Names; }
};

Sweeper::Sweeper(const Machine& machine, std::shared_ptr<const KeepRules> keep, bool removes)
    : machine_(machine),
      keep_(std::move(keep)),
      removes_(removes),
      now_(machine.now.value_or(now_seconds())) {
  if (const auto home = platform::home_folder()) home_text_ = path_text(*home);
  for (const std::string& folder : program_folders()) {
    const auto facts = platform::target_metadata(folder);
    if (facts && facts->kind == EntryKind::Folder) own_folders_.push_back(facts->identity);
  }
}

bool Sweeper::fenced(const std::string& path, bool generic) const {
  if (generic && machine_.fences.named.contains(path)) return true;
  // The path and each folder above it.
  std::string at = path;
  for (;;) {
    if (machine_.fences.closed.contains(at)) return true;
    if (generic && machine_.fences.named_trees.contains(at)) return true;
    const std::string up = parent_of(at);
    if (up.empty() || up == at) return false;
    at = up;
  }
}

Tally Sweeper::sweep_place(const Definition& definition, const Place& place, const Spot& spot,
                           const FileAction& action) {
  Rules rules;
  rules.definition = &definition;
  rules.take = place.take;
  rules.names = &place.names;
  rules.depth = place.depth;
  rules.own_files_only = place.own_files_only;
  if (place.min_age_hours > 0) {
    rules.untouched_before = now_ - static_cast<std::int64_t>(place.min_age_hours) * 3600;
  }
  rules.remove_emptied = place.take == Take::EveryFile || place.take == Take::Trash;
  rules.links_too = place.take == Take::Trash;
  if (fenced(spot.path, false)) return {};
  if (keep_ && keep_->keeps(spot.path)) {
    ++kept_;
    return {};
  }
  if (spot.kind == EntryKind::File) return take_file(spot.path, rules, action);
  if (place.take == Take::Trash) return sweep_trash(spot.path, rules, action);
  return walk(spot.path, rules, action);
}

Tally Sweeper::sweep_generic(const Definition& definition, const std::string& root,
                             const FileAction& action) {
  if (!machine_.fences.generic_allowed || fenced(root, true)) return {};
  Rules rules;
  rules.definition = &definition;
  rules.generic = true;
  rules.selection = definition.id == kOtherLogs ? Selection::Logs : Selection::Filtered;
  return walk(root, rules, action);
}

Tally Sweeper::sweep_row(const Definition& definition, const RowSpots& row,
                         const FileAction& action) {
  Tally tally;
  for (const RowSpots::PlaceSpot& spot : row.spots) {
    tally.add(sweep_place(definition, *spot.place, spot.spot, action));
  }
  return tally;
}

Tally Sweeper::take_file(const std::string& path, const Rules& rules, const FileAction& action) {
  Tally tally;
  const auto entry = platform::entry_metadata(path);
  if (!entry || entry->kind != EntryKind::File) return tally;
  const std::string name = name_of(path);
  if (matches_any(rules.definition->never, name)) return tally;
  if (rules.take == Take::Logs && !is_log_name(name)) return tally;
  if (rules.take == Take::Names && !matches_any(*rules.names, name)) return tally;
  if (!admitted(*entry, rules.own_files_only, rules.untouched_before)) return tally;
  if (!seen_.insert(entry->identity)) return tally;
  const auto folder = platform::Folder::open(parent_of(path));
  if (!folder) {
    ++unreadable_;
    return tally;
  }
  FolderEntry named = *entry;
  named.name = name;
  if (action(SweptFile{*folder, named, path})) {
    ++tally.files;
    tally.bytes += entry->size;
  }
  return tally;
}

Tally Sweeper::walk(const std::string& root, const Rules& given, const FileAction& action) {
  Tally tally;
  Rules rules = given;
  if (const auto folder = platform::Folder::open(root)) {
    // A folder anyone may write to but only owners may empty: only this user's files go.
    rules.own_files_only = rules.own_files_only || folder->shared_by_all();
  }
  const bool guarded = rules.own_files_only || rules.untouched_before.has_value();
  const int max_depth = rules.depth > 0 ? rules.depth : kEveryLevel;
  const Fences& fences = machine_.fences;
  const std::vector<std::string>& never = rules.definition->never;
  const bool marks_wanted = rules.needs_database_mark();
  std::vector<char> marks;
  if (marks_wanted) marks.push_back(static_cast<char>(folder_holds_database(root)));

  const auto skipped = [this](const Skipped& skipped) {
    if (skipped.reason == SkipReason::Kept) ++kept_;
    if (skipped.reason == SkipReason::Unreadable) ++unreadable_;
  };
  const auto leave_folder = [&](const WalkEntry& folder, bool listed) {
    if (marks_wanted) marks.pop_back();
    if (removes_ && rules.remove_emptied && listed &&
        admitted(folder.entry, rules.own_files_only, rules.untouched_before)) {
      // Refused by the system while the folder still holds anything.
      folder.folder.remove_empty_child(folder.entry.name);
    }
  };
  const SequentialWalk tree =
      WalkBuilder(root)
          .max_depth(max_depth)
          .detail(guarded ? platform::ListDetail::Everything : platform::ListDetail::NotFolders)
          .list_before_visiting(removes_)
          .same_file_system(true)
          .leave_folder(leave_folder)
          .skipped(skipped)
          .keep(keep_)
          .left_out_folder([this](const platform::FileIdentity& folder) {
            return std::find(own_folders_.begin(), own_folders_.end(), folder) !=
                   own_folders_.end();
          })
          .build();
  tree.run([&](const WalkEntry& item) {
    const FolderEntry& entry = item.entry;
    if (entry.kind == EntryKind::Folder) {
      if (fences.closed.contains(item.path) || matches_any(never, entry.name) ||
          (rules.generic &&
           (fences.named.contains(item.path) || matches_any(fences.generic_never, entry.name)))) {
        return WalkControl::Skip;
      }
      // Entered, and so left, only above the depth limit.
      if (marks_wanted && item.depth < max_depth) {
        marks.push_back(static_cast<char>(folder_holds_database(item.path)));
      }
      return WalkControl::Continue;
    }
    const bool taken_kind =
        entry.kind == EntryKind::File || (rules.links_too && entry.kind == EntryKind::Link);
    if (!taken_kind) return WalkControl::Continue;
    if (matches_any(never, entry.name)) return WalkControl::Continue;
    if (rules.generic &&
        (fences.named.contains(item.path) || matches_any(fences.generic_never, entry.name))) {
      return WalkControl::Continue;
    }
    if (!admitted(entry, rules.own_files_only, rules.untouched_before)) {
      return WalkControl::Continue;
    }
    const bool in_database = marks_wanted && marks.back() != 0;
    bool selected = false;
    if (rules.generic) {
      selected = selects(rules.selection, path_text(item.path), name_text(entry.name), in_database,
                         home_text_);
    } else {
      switch (rules.take) {
        case Take::EveryFile:
        case Take::Trash:
          selected = true;
          break;
        case Take::Logs:
          selected = !in_database && is_log_name(entry.name);
          break;
        case Take::Names:
          selected = !in_database && matches_any(*rules.names, entry.name);
          break;
      }
    }
    if (!selected || !seen_.insert(entry.identity)) return WalkControl::Continue;
    if (action(SweptFile{item.folder, entry, item.path})) {
      ++tally.files;
      tally.bytes += entry.size;
    }
    return WalkControl::Continue;
  });
  return tally;
}

Tally Sweeper::sweep_trash(const std::string& root, const Rules& rules, const FileAction& action) {
  Tally tally;
  const auto trash = platform::Folder::open(root);
  if (!trash) {
    ++unreadable_;
    return tally;
  }
  auto files = trash->open_child("files");
  auto info = trash->open_child("info");
  const std::string files_path = join_path(root, "files");
  const std::string info_path = join_path(root, "info");
  // The info files by the name of the entry they describe.
  std::map<std::string, FolderEntry> infos;
  if (info) {
    info->list(platform::ListDetail::Everything, [&](const FolderEntry& entry) {
      constexpr std::string_view kEnd = ".trashinfo";
      if (entry.kind == EntryKind::File && entry.name.size() > kEnd.size() &&
          entry.name.ends_with(kEnd)) {
        infos.emplace(entry.name.substr(0, entry.name.size() - kEnd.size()), entry);
      }
      return true;
    });
  }
  const auto take_info = [&](const std::string& entry_name) {
    const auto found = infos.find(entry_name);
    if (found == infos.end() || !info) return;
    const FolderEntry& entry = found->second;
    if (admitted(entry, rules.own_files_only, rules.untouched_before) &&
        seen_.insert(entry.identity) &&
        action(SweptFile{*info, entry, join_path(info_path, entry.name)})) {
      ++tally.files;
      tally.bytes += entry.size;
    }
    infos.erase(found);
  };
  std::vector<FolderEntry> entries;
  if (files) {
    files->list(platform::ListDetail::Everything, [&](const FolderEntry& entry) {
      entries.push_back(entry);
      return true;
    });
  }
  for (const FolderEntry& entry : entries) {
    const std::string path = join_path(files_path, entry.name);
    if (entry.kind == EntryKind::Folder) {
      tally.add(walk(path, rules, action));
      if (removes_) files->remove_empty_child(entry.name);
    } else if (entry.kind == EntryKind::File || entry.kind == EntryKind::Link) {
      if (keep_ && keep_->keeps(path)) {
        ++kept_;
        continue;
      }
      if (!admitted(entry, rules.own_files_only, rules.untouched_before)) continue;
      if (seen_.insert(entry.identity) && action(SweptFile{*files, entry, path})) {
        ++tally.files;
        tally.bytes += entry.size;
      }
    } else {
      continue;
    }
    // The description goes with the entry, and only once the entry is gone: an entry that stays
    // can still be put back.
    if (!removes_ || !platform::entry_metadata(path)) take_info(entry.name);
  }
  // Descriptions of entries no longer there restore nothing.
  std::vector<std::string> orphans;
  for (const auto& [name, entry] : infos) {
    if (!files || !platform::entry_metadata(join_path(files_path, name))) orphans.push_back(name);
  }
  for (const std::string& name : orphans) take_info(name);
  return tally;
}

Note running_note(const Definition& definition) {
  return Note{"application_running", definition.id, "",
              Words{definition.label.fr + " est ouvert : fermez-le pour nettoyer son cache",
                    definition.label.en + " is running: close it to clean its cache"}};
}

Note needs_root_note(const Definition& definition) {
  return Note{
      "needs_root", definition.id, "",
      Words{definition.label.fr + " demande les droits d'administrateur : il n'est pas nettoyé ici",
            definition.label.en + " needs administrator rights: it is not cleaned here"}};
}

std::optional<Note> run_pnpm_store_prune(const Definition& definition, const Variables& variables) {
  const char* search_path = std::getenv("PATH");
  const std::string path = search_path != nullptr ? search_path : "/usr/local/bin:/usr/bin:/bin";
  const auto program = platform::find_on_search_path("pnpm", path);
  if (!program) {
    return Note{"tool_missing", definition.id, "",
                Words{"pnpm n'est pas installé : " + definition.label.fr + " n'est pas nettoyé",
                      "pnpm is not installed: " + definition.label.en + " is not cleaned"}};
  }
  const std::string* home = variables.find("HOME");
  platform::ChildRun run;
  run.program = *program;
  run.args = {"store", "prune"};
  run.working_folder = home != nullptr ? *home : std::string();
  run.environment = std::vector<std::string>{"PATH=" + path};
  if (home != nullptr) run.environment->push_back("HOME=" + *home);
  // pnpm finds its store and its settings through these folders, as the rows' places do.
  for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
    if (const std::string* folder = variables.find(name)) {
      run.environment->push_back(std::string(name) + "=" + *folder);
    }
  }
  const auto outcome = platform::run_child(run);
  if (!outcome || outcome->exit_code != 0) {
    const std::string why =
        outcome ? "code " + std::to_string(outcome->exit_code) : outcome.error();
    return Note{
        "tool_failed", definition.id, "",
        Words{"pnpm store prune a échoué (" + why + ")", "pnpm store prune failed (" + why + ")"}};
  }
  return std::nullopt;
}

}  // namespace brivantor::cleaning

#include "commands/keep/keep_list.h"

#include <algorithm>
#include <chrono>

#include "core/console.h"
#include "core/json.h"
#include "core/json_reader.h"
#include "fs/kept_places.h"
#include "platform/cache_files.h"
#include "platform/folders.h"
#include "platform/path_separator.h"
#include "platform/user_records.h"

namespace brivantor {
namespace {

constexpr std::uint64_t kLargestKeepFile = 8 * 1024 * 1024;
constexpr std::string_view kEntriesKey = "keep";

std::optional<std::string> last_good_file() {
  const auto folder = platform::program_config_folder();
  if (!folder) return std::nullopt;
  return *folder + platform::kPathSeparator + "keep.last-good.json";
}

// The entries of a stored list; nothing when the text is not one.
std::optional<std::vector<std::string>> parse_entries(const std::string& text) {
  const JsonRead read = read_json(text);
  if (!read.value || !read.value->is_object()) return std::nullopt;
  const auto found = read.value->find(kEntriesKey);
  if (found == read.value->end() || !found->is_array()) return std::nullopt;
  std::vector<std::string> entries;
  for (const Json& entry : *found) {
    if (!entry.is_string()) return std::nullopt;
    entries.push_back(entry.get<std::string>());
  }
  return entries;
}

std::optional<std::vector<std::string>> read_entries(const std::string& path,
                                                     platform::UserFileState& state) {
  const platform::UserFile file = platform::read_user_file(path, kLargestKeepFile);
  state = file.state;
  if (file.state != platform::UserFileState::Read) return std::nullopt;
  return parse_entries(file.content);
}

bool starts_at_home(const std::string& entry) {
  return entry == "~" ||
         (entry.size() > 1 && entry[0] == '~' && platform::is_path_separator(entry[1]));
}

bool absolute(const std::string& entry) {
  if (!entry.empty() && platform::is_path_separator(entry.front())) return true;
  return platform::kPathSeparator == '\\' && entry.size() >= 3 && entry[1] == ':' &&
         platform::is_path_separator(entry[2]);
}

// The entry as the walk meets paths: the file's own bytes, "~" replaced by the home folder.
std::string walk_form(const std::string& entry, const std::optional<std::string>& home) {
  std::string bytes = unescape_path(entry);
  if (starts_at_home(bytes)) {
    if (!home) return {};
    bytes = *home + bytes.substr(1);
  }
  while (bytes.size() > 1 && platform::is_path_separator(bytes.back())) bytes.pop_back();
  return bytes;
}

// keep.json gone while the copy saved beside it stays: the person had a list, and the copy holds
// it. Both gone: no list was ever saved.
KeepList missing_list(const std::string& file) {
  KeepList list;
  const auto good = last_good_file();
  platform::UserFileState good_state{};
  auto entries = good ? read_entries(*good, good_state) : std::nullopt;
  if (entries) {
    list.entries = std::move(*entries);
    list.warning = "keep list " + file + " is missing; using the last list Brivantor saved";
  } else if (good && good_state != platform::UserFileState::Missing &&
             good_state != platform::UserFileState::NotOwned) {
    list.keep_everything = true;
    list.warning = "keep list " + file + " is missing and its last saved copy " + *good +
                   " is damaged; nothing is cleaned or scanned until it is saved again";
  } else {
    return list;
  }
  console::error("⚠ " + *list.warning);
  return list;
}

// Where a list set aside by a reset goes: beside it, named for the time, never over another.
std::string aside_name(const std::string& folder, bool damaged) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::string time = rfc3339_utc(std::chrono::floor<std::chrono::seconds>(now).count(), 0);
  std::replace(time.begin(), time.end(), ':', '-');
  return folder + platform::kPathSeparator + (damaged ? "keep.damaged-" : "keep.before-reset-") +
         time + ".json";
}

}  // namespace

std::optional<std::string> keep_list_file() {
  const auto folder = platform::program_config_folder();
  if (!folder) return std::nullopt;
  return *folder + platform::kPathSeparator + "keep.json";
}

KeepList read_keep_list() {
  KeepList list;
  const auto file = keep_list_file();
  if (!file) return list;
  platform::UserFileState state{};
  if (auto entries = read_entries(*file, state)) {
    list.entries = std::move(*entries);
    return list;
  }
  if (state == platform::UserFileState::Missing) return missing_list(*file);
  const bool not_owned = state == platform::UserFileState::NotOwned;
  const std::string problem =
      not_owned ? "keep list " + *file + " is not yours alone (owned or writable by someone else)"
                : "keep list " + *file + " is damaged";
  platform::UserFileState good_state{};
  const auto good = last_good_file();
  if (auto entries = good ? read_entries(*good, good_state) : std::nullopt) {
    list.entries = std::move(*entries);
    list.warning = problem + "; using the last list Brivantor saved";
  } else if (not_owned) {
    list.warning = problem + "; ignored";
  } else {
    list.keep_everything = true;
    list.warning = problem + "; nothing is cleaned or scanned until it is saved again";
  }
  console::error("⚠ " + *list.warning);
  return list;
}

bool keep_list_damaged() { return read_keep_list().keep_everything; }

Expected<KeepReset> reset_keep_list() {
  const auto folder = platform::program_config_folder();
  const auto file = keep_list_file();
  if (!folder || !file) return Expected<KeepReset>::failure("Aucun dossier de configuration");
  KeepReset reset;
  reset.was_damaged = read_keep_list().keep_everything;
  platform::UserFileState state{};
  read_entries(*file, state);
  if (state != platform::UserFileState::Missing) {
    const std::string aside = aside_name(*folder, reset.was_damaged);
    if (const Status moved = platform::move_user_file(*file, aside); !moved) {
      return Expected<KeepReset>::failure(
          "Impossible de mettre de côté la liste « Toujours conserver » " + *file + " : " +
          moved.error());
    }
    reset.saved_aside = aside;
  }
  if (const Status saved = save_keep_list({}); !saved)
    return Expected<KeepReset>::failure(saved.error_code(), saved.error(), saved.error_details());
  return reset;
}

Expected<std::vector<std::string>> checked_keep_entries(const std::vector<std::string>& entries) {
  if (entries.size() > kMostKeptEntries) {
    return Expected<std::vector<std::string>>::failure(
        "La liste « Toujours conserver » compte au plus " + std::to_string(kMostKeptEntries) +
        " chemins");
  }
  std::vector<std::string> tidy;
  for (std::string entry : entries) {
    while (entry.size() > 1 && platform::is_path_separator(entry.back()) &&
           !(entry.size() == 3 && entry[1] == ':'))
      entry.pop_back();
    if (entry.empty() || entry.size() > kLongestKeptEntry ||
        entry.find('\0') != std::string::npos || !(absolute(entry) || starts_at_home(entry))) {
      return Expected<std::vector<std::string>>::failure(
          "Chemin refusé pour « Toujours conserver » (absolu ou commençant par ~ attendu): " +
          entry.substr(0, 200));
    }
    if (std::find(tidy.begin(), tidy.end(), entry) == tidy.end()) tidy.push_back(entry);
  }
  return tidy;
}

Status save_keep_list(const std::vector<std::string>& entries) {
  const auto file = keep_list_file();
  const auto good = last_good_file();
  if (!file || !good) return Status::failure("Aucun dossier de configuration");
  const std::string text = json_text(Json{{kEntriesKey, entries}}) + "\n";
  // The copy first: whatever happens to keep.json later, this list can stand in for it.
  if (!platform::replace_private_file(*good, {text}) ||
      !platform::replace_private_file(*file, {text})) {
    return Status::failure("Impossible d'enregistrer la liste « Toujours conserver »: " + *file);
  }
  return {};
}

KeepRules keep_rules_of(const KeepList& list) {
  if (list.keep_everything) return KeepRules({std::string(1, '/')});
  const auto home = platform::home_folder();
  std::vector<std::string> patterns;
  for (const std::string& entry : list.entries) {
    std::string pattern = walk_form(entry, home);
    if (!pattern.empty()) patterns.push_back(std::move(pattern));
  }
  return keep_rules_on_disk(patterns);
}

std::shared_ptr<const KeepRules> keep_rules() {
  return std::make_shared<const KeepRules>(keep_rules_of(read_keep_list()));
}

bool keeps_named_path(const KeepRules& rules, const std::string& path) {
  return keeps_named_place(rules, path);
}

bool is_kept(const std::string& path) { return keeps_named_path(*keep_rules(), path); }

}  // namespace brivantor

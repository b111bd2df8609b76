#pragma once

// Cleaner definitions (docs/cleaners.md): what each application's cleaner takes, as data. The
// text of one definition file becomes a checked Definition here, by pure functions; a file that
// breaks one rule is refused whole, with the reason in both languages. Nothing here touches the
// disk.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivantor::cleaning {

// A text in the two languages the program speaks.
struct Words {
  std::string fr;
  std::string en;
  bool operator==(const Words&) const = default;
};

enum class Take {
  EveryFile,  // every regular file below the place (or the place itself, a file)
  Logs,       // names ending in .log, .log.N, .log.gz, .log.old
  Names,      // names matching the place's patterns
  Trash,      // a Trash folder: each files/ entry with its info/*.trashinfo
};

// The variables a path may start with, without their "$".
inline constexpr std::array<std::string_view, 10> kFolderVariables{
    "HOME",          "XDG_CACHE_HOME", "XDG_CONFIG_HOME",
    "XDG_DATA_HOME", "XDG_STATE_HOME", "LOCALAPPDATA",
    "APPDATA",       "TEMP",           "TMP",
    "VAR_TMP"};
inline constexpr std::array<std::string_view, 3> kProfileVariables{"PROFILE", "PROFILE_CACHE",
                                                                   "PROFILE_ROOT"};
// Shared folders, where a place may be the variable's folder itself.
inline constexpr std::array<std::string_view, 3> kSharedTempVariables{"TMP", "VAR_TMP", "TEMP"};

// A path as a definition writes it: one variable, then names, each of which may hold "*".
struct PlacePath {
  std::string variable;  // without "$"
  std::vector<std::string> components;

  std::string text() const;  // "$HOME/.cache/x"
  bool uses_profile() const;
  bool operator==(const PlacePath&) const = default;
};

struct Place {
  PlacePath path;
  Take take = Take::EveryFile;
  std::vector<std::string> names;  // Take::Names: the patterns
  int depth = 0;                   // 0: every level; 1: the place's own entries only
  std::uint32_t min_age_hours = 0;
  bool own_files_only = false;
};

// Jobs the core knows by name, run instead of deleting (shipped definitions only).
enum class Tool { None, PnpmStorePrune };
inline constexpr std::string_view kPnpmStorePrune = "pnpm_store_prune";

struct Row {
  std::string id;  // "<definition id>.<row id>"
  Words label;
  std::vector<Place> places;  // a tool's row may list places: measured, never deleted
  Tool tool = Tool::None;
};

enum class ProfileKind { FirefoxProfilesIni, ChromiumLocalState, Folders };

struct ProfileSource {
  ProfileKind kind = ProfileKind::Folders;
  PlacePath root;
  std::optional<PlacePath> cache_root;  // absent: a profile's caches sit in the profile
  std::string match;                    // Folders: the names taken ("*" patterns)
};

enum class Origin { Shipped, Person, BuiltIn };

struct Definition {
  std::string id;
  Words label;
  std::string group;
  std::string category;
  bool needs_root = false;
  std::vector<std::string> processes;
  std::vector<ProfileSource> profiles;
  std::vector<Row> rows;
  std::vector<std::string> never;
  Origin origin = Origin::Shipped;
  std::string file;  // the file it was read from, for notes
};

// The groups, in the order the lists show them, with their names.
struct Group {
  std::string_view id;
  std::string_view fr;
  std::string_view en;
};
inline constexpr std::array<Group, 6> kGroups{{
    {"browsers", "Navigateurs", "Browsers"},
    {"communication", "Communication", "Communication"},
    {"development", "Développement", "Development"},
    {"media", "Multimédia", "Media"},
    {"desktop", "Bureau", "Desktop"},
    {"system", "Système", "System"},
}};

// The largest definition file read, and the largest profile file (profiles.ini, Local State).
inline constexpr std::size_t kMaxDefinitionBytes = 256 * 1024;
inline constexpr std::size_t kMaxProfileFileBytes = 4 * 1024 * 1024;

// A parse's outcome: the value, or why it was refused.
template <typename Value>
struct Parsed {
  std::optional<Value> value;
  Words refusal;
};

// One definition file's text. `origin` says whose it is: a person's may name no tool and set no
// needs_root. `category_keys` are the cleaning categories a definition may name.
Parsed<Definition> parse_definition(std::string_view text, Origin origin,
                                    const std::vector<std::string>& category_keys);

// The protected list (protected.json): folders no rule enters, names the generic rules never
// enter.
struct ProtectedList {
  std::vector<PlacePath> folders;
  std::vector<std::string> names;
};
Parsed<ProtectedList> parse_protected_list(std::string_view text);

// One path as a definition writes it, checked: a known variable first, then names that are
// neither empty, "." nor "..", and hold no "\" nor control character.
Parsed<PlacePath> parse_place_path(std::string_view text);

// Whether `name` matches `pattern`: "*" any run, "?" one character, "[a-z0-9]" and "[!x]" one of
// a set. A name starting with "." is matched only by a pattern starting with ".". Names and
// patterns are compared byte by byte.
bool name_matches(std::string_view pattern, std::string_view name);
bool has_wildcard(std::string_view pattern);

// Whether `name` is a log file's name: .log, .log.N, .log.gz, .log.old at its end.
bool is_log_name(std::string_view name);

// Whether `text` is an id: 1 to 40 of a-z, 0-9 and "_".
bool is_cleaner_id(std::string_view text);

// The group row of `id`, when there is one.
const Group* find_group(std::string_view id);

}  // namespace brivantor::cleaning

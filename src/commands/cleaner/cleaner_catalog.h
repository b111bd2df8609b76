#pragma once

// Where the definitions come from: the program's own folder for this system (beside the program
// in a build, share/brivantor/cleaners installed), then the person's own
// ($XDG_CONFIG_HOME/brivantor/cleaners). Each file is outside input: a file that breaks a rule is
// left out whole, with a note naming it and the reason, and the others still load.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/cleaner/definition.h"
#include "core/json.h"

namespace brivantor::cleaning {

// What an answer tells a person besides its figures: a file left out, an application running.
struct Note {
  std::string code;
  std::string cleaner;  // the definition it is about, if any
  std::string file;     // the file it is about, if any
  Words words;
};
Json to_json(const Note& note);
Json notes_json(const std::vector<Note>& notes);

// The generic cleaners, built in: the older name rules over the application data folders.
inline constexpr std::string_view kOtherCaches = "other_caches";
inline constexpr std::string_view kOtherLogs = "other_logs";
bool is_generic(const Definition& definition);

struct Catalog {
  // The program's definitions by file name, then the person's, then (where they apply) the
  // generic ones.
  std::vector<Definition> definitions;
  // Absent when the program's protected list is missing or refused: the generic cleaners then
  // take nothing.
  std::optional<ProtectedList> protected_list;
  std::vector<Note> notes;

  const Definition* find(std::string_view id) const;
};

struct CatalogSources {
  std::optional<std::string> shipped_folder;  // holds <system>/*.json and protected.json
  std::optional<std::string> person_folder;
  bool generic_cleaners = true;  // the Linux layout: other_caches and other_logs exist
};

// The subfolder of the shipped folder that holds this system's definitions: "linux", "windows".
std::string_view system_key();

// Candidate shipped folders for a program in `program_folder`: beside it, then installed.
std::vector<std::string> shipped_cleaners_candidates(const std::string& program_folder);

// Reads every definition the sources hold.
Catalog load_catalog(const CatalogSources& sources);

// The sources of this machine: the first shipped candidate that is a folder, the person's
// folder, and whether the generic cleaners apply (not in the Windows layout).
CatalogSources machine_catalog_sources();
Catalog load_machine_catalog();

// Tests: the shipped folder to use instead of the one beside the program (nullopt: the usual).
void use_shipped_cleaners_folder(std::optional<std::string> folder);

// Whether the cleaning categories keep the folder lists of the Windows layout (TEMP, APPDATA,
// LOCALAPPDATA): on Windows, and wherever LOCALAPPDATA names the local application data.
bool windows_layout();

}  // namespace brivantor::cleaning

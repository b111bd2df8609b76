#pragma once

// The walks that take what the definitions select (docs/cleaners.md). One Sweeper serves one
// scan or one clean: it hands every file a place selects to the caller's action (list it, delete
// it) once, however many rows cover it, never follows a link, never enters a protected folder or
// one of the program's own, and leaves what the person keeps.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "commands/cleaner/cleaner_catalog.h"
#include "commands/cleaner/cleaner_places.h"
#include "commands/cleaner/cleaner_rules.h"
#include "fs/keep_rules.h"
#include "platform/file_identity.h"
#include "platform/folder_listing.h"

namespace brivantor::cleaning {

// Files met before, by identity: each is taken once. Open addressing over one array, so a scan
// of a million files costs 16 to 32 bytes a file here.
class IdentitySet {
 public:
  // False when the identity was there already.
  bool insert(platform::FileIdentity identity);
  std::size_t size() const { return count_ + (has_zero_ ? 1 : 0); }

 private:
  void grow();
  std::vector<platform::FileIdentity> slots_;
  std::size_t count_ = 0;
  bool has_zero_ = false;
};

// What fences the walks of one scan or clean.
struct Fences {
  // Folders no rule enters: the protected folders and the program's own.
  std::unordered_set<std::string> closed;
  // Folders (and files) the definitions name: the generic rules never enter them, nor start below
  // one of `named_trees` (those the definitions take whole, not only their top levels).
  std::unordered_set<std::string> named;
  std::unordered_set<std::string> named_trees;
  // Names the generic rules never enter or take: the protected names and every definition's
  // `never` names.
  std::vector<std::string> generic_never;
  // False when the protected list could not be read: the generic rules then take nothing.
  bool generic_allowed = false;
};

// One file a walk selected, as the action meets it.
struct SweptFile {
  const platform::Folder& folder;  // the folder that lists it, to act on it by name
  const platform::FolderEntry& entry;
  const std::string& path;
};
// Lists or deletes the file; true when it was taken (and counts).
using FileAction = std::function<bool(const SweptFile&)>;

struct Tally {
  std::uint32_t files = 0;
  std::uint64_t bytes = 0;
  void add(const Tally& other) {
    files += other.files;
    bytes += other.bytes;
  }
};

// Everything one command knows of the definitions on this machine, read once. `resolved` points
// into `catalog`: a Machine moves, never copies.
struct Machine {
  Machine() = default;
  Machine(Machine&&) = default;
  Machine& operator=(Machine&&) = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Catalog catalog;
  Variables variables;
  std::vector<ResolvedDefinition> resolved;  // in the catalog's order
  Fences fences;
  std::set<std::string> processes;  // running programs' names, lower case, ".exe" left out
  // Seconds since the epoch that ages are measured from; unset: the clock's. Tests set it: a
  // file's change time cannot be set back.
  std::optional<std::int64_t> now;

  const ResolvedDefinition* resolved_of(const Definition& definition) const;
  bool running(const Definition& definition) const;
  // The folders a generic cleaner walks; none for any other definition.
  std::vector<std::string> generic_roots(const Definition& definition) const;
  bool found(const Definition& definition) const;
};

// Reads the running processes unless `processes` is given.
Machine read_machine(Catalog catalog, Variables variables,
                     std::optional<std::set<std::string>> processes = std::nullopt);
Machine read_this_machine();

// Tests: the running programs' names read_this_machine() takes instead of the process list
// (nullopt: the process list).
void use_running_processes(std::optional<std::set<std::string>> processes);

// A program name as compared: lower case, without ".exe".
std::string process_key(std::string_view name);

class Sweeper {
 public:
  // `removes`: the action deletes, so each folder is listed whole before its entries go, and
  // emptied folders are removed where the take says so.
  Sweeper(const Machine& machine, std::shared_ptr<const KeepRules> keep, bool removes);

  // Every file one place selects at `spot`.
  Tally sweep_place(const Definition& definition, const Place& place, const Spot& spot,
                    const FileAction& action);
  // Every file a generic cleaner selects below `root`.
  Tally sweep_generic(const Definition& definition, const std::string& root,
                      const FileAction& action);
  // Every row of `definition` (its places; a tool's places too).
  Tally sweep_row(const Definition& definition, const RowSpots& row, const FileAction& action);

  std::uint32_t kept() const { return kept_; }
  std::uint32_t unreadable() const { return unreadable_; }

 private:
  struct Rules;
  Tally walk(const std::string& root, const Rules& rules, const FileAction& action);
  Tally take_file(const std::string& path, const Rules& rules, const FileAction& action);
  Tally sweep_trash(const std::string& root, const Rules& rules, const FileAction& action);
  bool fenced(const std::string& path, bool generic) const;

  const Machine& machine_;
  std::shared_ptr<const KeepRules> keep_;
  bool removes_;
  std::int64_t now_;
  std::string home_text_;
  // The program's own folders by identity: no walk enters them, whatever path reaches them.
  std::vector<platform::FileIdentity> own_folders_;
  IdentitySet seen_;
  std::uint32_t kept_ = 0;
  std::uint32_t unreadable_ = 0;
};

// The answer's words for an application that runs, and for a cleaner the window leaves to the
// administrator.
Note running_note(const Definition& definition);
Note needs_root_note(const Definition& definition);

// Runs `pnpm store prune` (fixed arguments; of the environment only PATH, HOME and the XDG folders)
// when pnpm is installed; the note says why it did not run or failed.
std::optional<Note> run_pnpm_store_prune(const Definition& definition, const Variables& variables);

}  // namespace brivantor::cleaning

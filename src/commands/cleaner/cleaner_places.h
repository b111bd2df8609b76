#pragma once

// From a definition's paths to the files and folders on this machine: the variables' folders,
// the profiles each source lists, and each place's paths with its "*" names expanded. Below a
// variable's folder nothing is reached through a link.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/cleaner/definition.h"
#include "platform/folder_listing.h"

namespace brivantor::cleaning {

// The folders the variables name on this machine, each resolved once when it is itself a link (a
// person's own set-up: a cache home on another disk).
struct Variables {
  std::map<std::string, std::string, std::less<>> folders;  // "HOME" -> "/home/a"
  // This user's Trash folders on the other mounted file systems, which every definition with a
  // trash place covers as well.
  std::vector<std::string> volume_trashes;

  const std::string* find(std::string_view name) const;
};

// This machine's variables (docs/cleaners.md): the user's folders this system defines, and the
// Trash folders of its mounted volumes.
Variables machine_variables();

// One discovered profile.
struct Profile {
  std::string root;          // $PROFILE_ROOT
  std::string folder;        // $PROFILE
  std::string cache_folder;  // $PROFILE_CACHE
};

// The profiles `source` lists, each folder present and reached without a link, in the order the
// source gives them, each once.
std::vector<Profile> discover_profiles(const ProfileSource& source, const Variables& variables);

// A place found on this machine: a folder or a regular file.
struct Spot {
  std::string path;
  platform::EntryKind kind = platform::EntryKind::Folder;
};

// The paths `path` names that exist, "*" names expanded (names starting with "." only for
// patterns starting with "."), never through a link; with `profile` for its variables. Nothing
// when a variable is not defined here.
std::vector<Spot> expand_path(const PlacePath& path, const Variables& variables,
                              const Profile* profile = nullptr);

// The path `path` names with no name expanded and nothing checked; nothing when it holds "*" or a
// variable is not defined here.
std::optional<std::string> literal_path(const PlacePath& path, const Variables& variables,
                                        const Profile* profile = nullptr);

// One row's places on this machine.
struct RowSpots {
  const Row* row = nullptr;
  struct PlaceSpot {
    const Place* place = nullptr;
    Spot spot;
  };
  std::vector<PlaceSpot> spots;
};

// A definition's places and the folders it names (its profiles' roots and folders, its places),
// which the generic rules never enter. A place that goes only `depth` levels down names its own
// folder, not what lies deeper (`$HOME` for the core files at its top names no folder below it).
struct ResolvedDefinition {
  const Definition* definition = nullptr;
  std::vector<RowSpots> rows;
  std::vector<std::string> named_folders;
  std::vector<std::string> shallow_folders;  // the places with a depth, among named_folders
  bool found = false;  // one of its places exists
};

ResolvedDefinition resolve_definition(const Definition& definition, const Variables& variables);

}  // namespace brivantor::cleaning

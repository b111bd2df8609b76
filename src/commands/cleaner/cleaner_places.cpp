#include "commands/cleaner/cleaner_places.h"

#include <algorithm>

#include "commands/cleaner/profile_files.h"
#include "fs/folder_walk.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/regular_file.h"
#include "platform/trash.h"

namespace brivantor::cleaning {
namespace {

using platform::EntryKind;

// The content of the regular file `name` in `folder`, reached without a link, when it holds at
// most `limit` bytes.
std::optional<std::string> read_small_file(const std::string& folder, const std::string& name,
                                           std::size_t limit) {
  std::string text;
  bool too_large = false;
  const bool read =
      platform::read_regular_file(folder, name, [&](const char* data, std::size_t size) {
        if (text.size() + size > limit) {
          too_large = true;
          return false;
        }
        text.append(data, size);
        return true;
      });
  if (!read || too_large) return std::nullopt;
  return text;
}

// The kind of what `path` names itself (a link is a link).
std::optional<EntryKind> kind_at(const std::string& path) {
  const auto facts = platform::entry_metadata(path);
  if (!facts) return std::nullopt;
  return facts->kind;
}

// `base` followed by `names`, each a folder reached without a link; nothing otherwise.
std::optional<std::string> folder_below(const std::string& base,
                                        const std::vector<std::string>& names) {
  if (kind_at(base) != EntryKind::Folder) return std::nullopt;
  std::string path = base;
  for (const std::string& name : names) {
    path = join_path(path, name);
    if (kind_at(path) != EntryKind::Folder) return std::nullopt;
  }
  return path;
}

std::optional<std::string> base_of(const PlacePath& path, const Variables& variables,
                                   const Profile* profile) {
  if (path.variable == "PROFILE") return profile ? std::optional(profile->folder) : std::nullopt;
  if (path.variable == "PROFILE_CACHE") {
    return profile ? std::optional(profile->cache_folder) : std::nullopt;
  }
  if (path.variable == "PROFILE_ROOT") return profile ? std::optional(profile->root) : std::nullopt;
  const std::string* folder = variables.find(path.variable);
  return folder ? std::optional(*folder) : std::nullopt;
}

void add_profile(std::vector<Profile>& profiles, Profile profile) {
  for (const Profile& known : profiles) {
    if (known.folder == profile.folder) return;
  }
  profiles.push_back(std::move(profile));
}

std::string joined(std::string path, const std::vector<std::string>& names) {
  for (const std::string& name : names) path = join_path(path, name);
  return path;
}

}  // namespace

const std::string* Variables::find(std::string_view name) const {
  const auto found = folders.find(name);
  return found == folders.end() ? nullptr : &found->second;
}

Variables machine_variables() {
  Variables variables;
  for (auto& [name, folder] : platform::definition_folders()) {
    variables.folders.emplace(name, platform::resolved_start_folder(folder));
  }
  variables.volume_trashes = platform::volume_trash_folders();
  return variables;
}

std::optional<std::string> literal_path(const PlacePath& path, const Variables& variables,
                                        const Profile* profile) {
  auto base = base_of(path, variables, profile);
  if (!base) return std::nullopt;
  for (const std::string& component : path.components) {
    if (has_wildcard(component)) return std::nullopt;
  }
  return joined(*base, path.components);
}

std::vector<Profile> discover_profiles(const ProfileSource& source, const Variables& variables) {
  std::vector<Profile> profiles;
  const auto root_path = literal_path(source.root, variables);
  if (!root_path) return profiles;
  const auto root = folder_below(*root_path, {});
  if (!root) return profiles;
  const std::optional<std::string> cache_root =
      source.cache_root ? literal_path(*source.cache_root, variables) : std::nullopt;
  if (source.cache_root && !cache_root) return profiles;
  const auto found = [&](const std::vector<std::string>& names) {
    const auto folder = folder_below(*root, names);
    if (!folder) return;
    add_profile(profiles,
                Profile{*root, *folder, cache_root ? joined(*cache_root, names) : *folder});
  };
  switch (source.kind) {
    case ProfileKind::FirefoxProfilesIni: {
      const auto text = read_small_file(*root, "profiles.ini", kMaxProfileFileBytes);
      if (!text) break;
      for (const FirefoxProfileEntry& entry : firefox_profile_entries(*text)) {
        if (const auto names = profile_names_below(*root, entry)) found(*names);
      }
      break;
    }
    case ProfileKind::ChromiumLocalState: {
      const auto text = read_small_file(*root, "Local State", kMaxProfileFileBytes);
      if (!text) break;
      for (const std::string& name : chromium_profile_names(*text)) found({name});
      break;
    }
    case ProfileKind::Folders: {
      const auto folder = platform::Folder::open(*root);
      if (!folder) break;
      std::vector<std::string> names;
      folder->list(platform::ListDetail::KindsOnly, [&](const platform::FolderEntry& entry) {
        if (entry.kind == EntryKind::Folder && name_matches(source.match, entry.name)) {
          names.push_back(entry.name);
        }
        return true;
      });
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) found({name});
      break;
    }
  }
  return profiles;
}

std::vector<Spot> expand_path(const PlacePath& path, const Variables& variables,
                              const Profile* profile) {
  const auto base = base_of(path, variables, profile);
  if (!base) return {};
  const auto base_kind = kind_at(*base);
  if (!base_kind || (*base_kind != EntryKind::Folder && *base_kind != EntryKind::File)) return {};
  if (path.components.empty()) return {Spot{*base, *base_kind}};
  if (*base_kind != EntryKind::Folder) return {};
  std::vector<Spot> reached{Spot{*base, EntryKind::Folder}};
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    const std::string& component = path.components[i];
    const bool last = i + 1 == path.components.size();
    const auto fits = [last](EntryKind kind) {
      return kind == EntryKind::Folder || (last && kind == EntryKind::File);
    };
    std::vector<Spot> next;
    for (const Spot& spot : reached) {
      if (!has_wildcard(component)) {
        const std::string candidate = join_path(spot.path, component);
        const auto kind = kind_at(candidate);
        if (kind && fits(*kind)) next.push_back({candidate, *kind});
        continue;
      }
      const auto folder = platform::Folder::open(spot.path);
      if (!folder) continue;
      std::vector<Spot> listed;
      folder->list(platform::ListDetail::KindsOnly, [&](const platform::FolderEntry& entry) {
        if (fits(entry.kind) && name_matches(component, entry.name)) {
          listed.push_back({join_path(spot.path, entry.name), entry.kind});
        }
        return true;
      });
      std::sort(listed.begin(), listed.end(),
                [](const Spot& a, const Spot& b) { return a.path < b.path; });
      next.insert(next.end(), listed.begin(), listed.end());
    }
    reached = std::move(next);
    if (reached.empty()) break;
  }
  return reached;
}

ResolvedDefinition resolve_definition(const Definition& definition, const Variables& variables) {
  ResolvedDefinition resolved;
  resolved.definition = &definition;
  std::vector<Profile> profiles;
  for (const ProfileSource& source : definition.profiles) {
    for (Profile& profile : discover_profiles(source, variables)) add_profile(profiles, profile);
    // The roots are named whether or not a profile was found in them.
    if (auto root = literal_path(source.root, variables)) resolved.named_folders.push_back(*root);
    if (source.cache_root) {
      if (auto root = literal_path(*source.cache_root, variables))
        resolved.named_folders.push_back(*root);
    }
  }
  for (const Profile& profile : profiles) {
    resolved.named_folders.push_back(profile.folder);
    resolved.named_folders.push_back(profile.cache_folder);
  }
  bool volume_trashes_added = false;
  for (const Row& row : definition.rows) {
    RowSpots spots;
    spots.row = &row;
    for (const Place& place : row.places) {
      const auto add = [&](const Profile* profile) {
        for (Spot& spot : expand_path(place.path, variables, profile)) {
          resolved.named_folders.push_back(spot.path);
          if (place.depth > 0) resolved.shallow_folders.push_back(spot.path);
          spots.spots.push_back({&place, std::move(spot)});
        }
      };
      if (place.path.uses_profile()) {
        for (const Profile& profile : profiles) add(&profile);
      } else {
        add(nullptr);
      }
      if (place.take == Take::Trash && !volume_trashes_added) {
        volume_trashes_added = true;
        for (const std::string& trash : variables.volume_trashes) {
          resolved.named_folders.push_back(trash);
          spots.spots.push_back({&place, Spot{trash, EntryKind::Folder}});
        }
      }
    }
    resolved.found = resolved.found || !spots.spots.empty();
    resolved.rows.push_back(std::move(spots));
  }
  return resolved;
}

}  // namespace brivantor::cleaning

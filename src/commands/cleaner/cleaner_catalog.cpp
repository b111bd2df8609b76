#include "commands/cleaner/cleaner_catalog.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "commands/cleaner/cleaner_rules.h"
#include "core/install_layout.h"
#include "fs/folder_walk.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "platform/regular_file.h"
#include "platform/user_records.h"

namespace brivantor::cleaning {
namespace {

std::mutex override_mutex;
std::optional<std::string> shipped_override;

Note refused_file(const std::string& file, const Words& why) {
  return Note{"definition_refused", "", file,
              Words{"Définition ignorée : " + file + " (" + why.fr + ")",
                    "Definition left out: " + file + " (" + why.en + ")"}};
}

struct ListedFile {
  std::string name;
  platform::EntryKind kind;
  std::uint64_t size;
};

// The names ending in ".json" in `folder`, sorted; nothing when it cannot be listed.
std::vector<ListedFile> json_files(const std::string& folder) {
  std::vector<ListedFile> files;
  const auto opened = platform::Folder::open(folder);
  if (!opened) return files;
  opened->list(platform::ListDetail::Everything, [&](const platform::FolderEntry& entry) {
    if (entry.name.size() > 5 && entry.name.ends_with(".json")) {
      files.push_back({entry.name, entry.kind, entry.size});
    }
    return true;
  });
  std::sort(files.begin(), files.end(),
            [](const ListedFile& a, const ListedFile& b) { return a.name < b.name; });
  return files;
}

// The text of a regular file of `folder`, or why it is not read.
Parsed<std::string> read_definition_file(const std::string& folder, const ListedFile& file) {
  Parsed<std::string> read;
  if (file.kind == platform::EntryKind::Link) {
    read.refusal = {"lien symbolique", "a symbolic link"};
    return read;
  }
  if (file.kind != platform::EntryKind::File) {
    read.refusal = {"pas un fichier ordinaire", "not a regular file"};
    return read;
  }
  if (file.size > kMaxDefinitionBytes) {
    read.refusal = {"fichier trop grand", "file too large"};
    return read;
  }
  std::string text;
  bool too_large = false;
  const bool done =
      platform::read_regular_file(folder, file.name, [&](const char* data, std::size_t size) {
        if (text.size() + size > kMaxDefinitionBytes) {
          too_large = true;
          return false;
        }
        text.append(data, size);
        return true;
      });
  if (too_large) {
    read.refusal = {"fichier trop grand", "file too large"};
  } else if (!done) {
    read.refusal = {"fichier illisible", "the file cannot be read"};
  } else {
    read.value = std::move(text);
  }
  return read;
}

Definition generic_definition(std::string_view id, std::string_view category, Words label,
                              Words row_label) {
  Definition definition;
  definition.id = std::string(id);
  definition.label = std::move(label);
  definition.group = "system";
  definition.category = std::string(category);
  definition.origin = Origin::BuiltIn;
  Row row;
  row.id = std::string(id) + ".files";
  row.label = std::move(row_label);
  definition.rows.push_back(std::move(row));
  return definition;
}

void load_folder(const std::string& folder, Origin origin, Catalog& catalog,
                 std::set<std::string>& ids) {
  for (const ListedFile& file : json_files(folder)) {
    auto text = read_definition_file(folder, file);
    if (!text.value) {
      catalog.notes.push_back(refused_file(file.name, text.refusal));
      continue;
    }
    auto parsed = parse_definition(*text.value, origin, category_keys());
    if (!parsed.value) {
      catalog.notes.push_back(refused_file(file.name, parsed.refusal));
      continue;
    }
    if (!ids.insert(parsed.value->id).second) {
      catalog.notes.push_back(
          refused_file(file.name, {"l'identifiant « " + parsed.value->id + " » est déjà pris",
                                   "the id \"" + parsed.value->id + "\" is already taken"}));
      continue;
    }
    parsed.value->file = file.name;
    catalog.definitions.push_back(std::move(*parsed.value));
  }
}

}  // namespace

Json to_json(const Note& note) {
  Json json{{"code", note.code}};
  if (!note.cleaner.empty()) json["cleaner"] = note.cleaner;
  if (!note.file.empty()) json["file"] = note.file;
  json["fr"] = note.words.fr;
  json["en"] = note.words.en;
  return json;
}

Json notes_json(const std::vector<Note>& notes) {
  Json list = Json::array();
  for (const Note& note : notes) list.push_back(to_json(note));
  return list;
}

bool is_generic(const Definition& definition) { return definition.origin == Origin::BuiltIn; }

const Definition* Catalog::find(std::string_view id) const {
  for (const Definition& definition : definitions) {
    if (definition.id == id) return &definition;
  }
  return nullptr;
}

std::string_view system_key() {
#ifdef _WIN32
  return "windows";
#else
  return "linux";
#endif
}

std::vector<std::string> shipped_cleaners_candidates(const std::string& program_folder) {
  return packaged_cleaners_candidates(program_folder);
}

Catalog load_catalog(const CatalogSources& sources) {
  Catalog catalog;
  // The generic cleaners' ids are taken before any file is read.
  std::set<std::string> ids{std::string(kOtherCaches), std::string(kOtherLogs)};
  if (sources.shipped_folder) {
    load_folder(join_path(*sources.shipped_folder, std::string(system_key())), Origin::Shipped,
                catalog, ids);
  }
  if (sources.person_folder) load_folder(*sources.person_folder, Origin::Person, catalog, ids);
  if (!sources.generic_cleaners) return catalog;

  std::optional<Words> problem;
  if (!sources.shipped_folder) {
    problem = Words{"dossier des définitions introuvable", "no definitions folder"};
  } else {
    const auto listed = json_files(*sources.shipped_folder);
    const auto file = std::find_if(listed.begin(), listed.end(),
                                   [](const ListedFile& f) { return f.name == "protected.json"; });
    if (file == listed.end()) {
      problem = Words{"protected.json manque", "protected.json is missing"};
    } else if (auto text = read_definition_file(*sources.shipped_folder, *file); !text.value) {
      problem = text.refusal;
    } else if (auto list = parse_protected_list(*text.value); !list.value) {
      problem = list.refusal;
    } else {
      catalog.protected_list = std::move(*list.value);
    }
  }
  if (problem) {
    catalog.notes.push_back(
        Note{"protected_list_unreadable", "", "protected.json",
             Words{"Liste des dossiers protégés illisible (" + problem->fr +
                       ") : les autres caches et journaux ne sont pas nettoyés",
                   "The list of protected folders cannot be read (" + problem->en +
                       "): other caches and logs are not cleaned"}});
  }
  catalog.definitions.push_back(generic_definition(
      kOtherCaches, "cache", {"Autres caches", "Other caches"},
      {"Fichiers de cache des autres applications", "Cache files of other applications"}));
  catalog.definitions.push_back(
      generic_definition(kOtherLogs, "logs", {"Autres journaux", "Other logs"},
                         {"Journaux des autres applications", "Logs of other applications"}));
  return catalog;
}

CatalogSources machine_catalog_sources() {
  CatalogSources sources;
  {
    const std::lock_guard lock(override_mutex);
    if (shipped_override) sources.shipped_folder = *shipped_override;
  }
  if (!sources.shipped_folder) {
    for (const std::string& candidate :
         shipped_cleaners_candidates(platform::program_folder().value_or("."))) {
      const auto facts = platform::target_metadata(candidate);
      if (facts && facts->kind == platform::EntryKind::Folder) {
        sources.shipped_folder = candidate;
        break;
      }
    }
  }
  if (const auto config = platform::program_config_folder()) {
    sources.person_folder = join_path(*config, "cleaners");
  }
  sources.generic_cleaners = !windows_layout();
  return sources;
}

Catalog load_machine_catalog() { return load_catalog(machine_catalog_sources()); }

void use_shipped_cleaners_folder(std::optional<std::string> folder) {
  const std::lock_guard lock(override_mutex);
  shipped_override = std::move(folder);
}

bool windows_layout() {
  const auto local = platform::local_data_folder();
  return local && local->from_environment;
}

}  // namespace brivantor::cleaning

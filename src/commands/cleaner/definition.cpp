#include "commands/cleaner/definition.h"

#include <algorithm>
#include <set>

#include "core/json.h"
#include "core/json_reader.h"

namespace brivantor::cleaning {
namespace {

constexpr std::size_t kMaxIdBytes = 40;
constexpr std::size_t kMaxLabelCharacters = 80;
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxComponents = 32;
constexpr std::size_t kMaxListItems = 256;
constexpr int kMaxDepth = 64;
constexpr std::uint32_t kMaxAgeHours = 24 * 366 * 10;

// The reasons, in both languages. `what` names the value in the file ("rows[0].places[1].path").
Words unknown_key(const std::string& where, const std::string& key) {
  return {"clé inconnue « " + key + " »" + (where.empty() ? "" : " dans " + where),
          "unknown key \"" + key + "\"" + (where.empty() ? "" : " in " + where)};
}
Words missing(const std::string& what) {
  return {"« " + what + " » manque", "\"" + what + "\" is missing"};
}
Words bad(const std::string& what, const std::string& rule_fr, const std::string& rule_en) {
  return {"« " + what + " » invalide : " + rule_fr, "bad \"" + what + "\": " + rule_en};
}

struct Refused {
  Words why;
};

[[noreturn]] void refuse(Words why) { throw Refused{std::move(why)}; }

std::string at(const std::string& where, const std::string& key) {
  return where.empty() ? key : where + "." + key;
}
std::string item(const std::string& where, std::size_t index) {
  return where + "[" + std::to_string(index) + "]";
}

// Every key of `object` must be one of `known`.
void only_keys(const Json& object, const std::string& where,
               std::initializer_list<std::string_view> known) {
  for (const auto& [key, value] : object.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) refuse(unknown_key(where, key));
  }
}

const Json& object_at(const Json& parent, const std::string& where, const char* key) {
  const auto found = parent.find(key);
  if (found == parent.end()) refuse(missing(at(where, key)));
  if (!found->is_object()) refuse(bad(at(where, key), "objet attendu", "an object is expected"));
  return *found;
}

const Json& array_at(const Json& parent, const std::string& where, const char* key) {
  const auto found = parent.find(key);
  if (found == parent.end()) refuse(missing(at(where, key)));
  if (!found->is_array()) refuse(bad(at(where, key), "liste attendue", "a list is expected"));
  if (found->size() > kMaxListItems) {
    refuse(bad(at(where, key), "liste trop longue", "the list is too long"));
  }
  return *found;
}

bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string text_at(const Json& parent, const std::string& where, const char* key) {
  const auto found = parent.find(key);
  if (found == parent.end()) refuse(missing(at(where, key)));
  if (!found->is_string()) refuse(bad(at(where, key), "texte attendu", "a text is expected"));
  return found->get<std::string>();
}

std::optional<bool> boolean_at(const Json& parent, const std::string& where, const char* key) {
  const auto found = parent.find(key);
  if (found == parent.end()) return std::nullopt;
  if (!found->is_boolean())
    refuse(bad(at(where, key), "vrai ou faux attendu", "true or false is expected"));
  return found->get<bool>();
}

std::optional<std::uint64_t> count_at(const Json& parent, const std::string& where, const char* key,
                                      std::uint64_t least, std::uint64_t most) {
  const auto found = parent.find(key);
  if (found == parent.end()) return std::nullopt;
  if (!found->is_number_unsigned() &&
      !(found->is_number_integer() && found->get<std::int64_t>() >= 0)) {
    refuse(bad(at(where, key), "nombre entier attendu", "a whole number is expected"));
  }
  const auto value = found->get<std::uint64_t>();
  if (value < least || value > most) {
    refuse(bad(at(where, key), "entre " + std::to_string(least) + " et " + std::to_string(most),
               "between " + std::to_string(least) + " and " + std::to_string(most)));
  }
  return value;
}

std::string id_at(const Json& parent, const std::string& where, const char* key) {
  std::string id = text_at(parent, where, key);
  if (!is_cleaner_id(id)) {
    refuse(bad(at(where, key), "1 à 40 caractères parmi a-z, 0-9 et _",
               "1 to 40 characters of a-z, 0-9 and _"));
  }
  return id;
}

Words label_at(const Json& parent, const std::string& where) {
  const std::string here = at(where, "label");
  const Json& label = object_at(parent, where, "label");
  only_keys(label, here, {"fr", "en"});
  Words words{text_at(label, here, "fr"), text_at(label, here, "en")};
  for (const std::string* text : {&words.fr, &words.en}) {
    if (text->empty() || code_points(*text) > kMaxLabelCharacters || has_control_character(*text)) {
      refuse(bad(here, "1 à 80 caractères, sans caractère de contrôle",
                 "1 to 80 characters, no control character"));
    }
  }
  return words;
}

// A file or folder name, or a pattern of one.
bool is_plain_name(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameBytes && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         !has_control_character(name);
}

std::vector<std::string> names_at(const Json& parent, const std::string& where, const char* key,
                                  bool required) {
  if (!required && !parent.contains(key)) return {};
  std::vector<std::string> names;
  const Json& list = array_at(parent, where, key);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i].is_string() || !is_plain_name(list[i].get<std::string>())) {
      refuse(bad(item(at(where, key), i), "un nom, sans / ni \\", "one name, without / or \\"));
    }
    names.push_back(list[i].get<std::string>());
  }
  return names;
}

PlacePath path_at(const Json& parent, const std::string& where, const char* key) {
  const std::string text = text_at(parent, where, key);
  auto parsed = parse_place_path(text);
  if (!parsed.value) {
    refuse({"« " + at(where, key) + " » : " + parsed.refusal.fr,
            "\"" + at(where, key) + "\": " + parsed.refusal.en});
  }
  return std::move(*parsed.value);
}

bool is_one_of(std::string_view value, auto&& list) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

Take take_named(const std::string& text, const std::string& where) {
  if (text == "every_file") return Take::EveryFile;
  if (text == "logs") return Take::Logs;
  if (text == "names") return Take::Names;
  if (text == "trash") return Take::Trash;
  refuse(bad(where, "every_file, logs, names ou trash", "every_file, logs, names or trash"));
}

// Emptying the whole of a person's folder, or a whole profile, is never what a definition means:
// a place that deletes everything below it names at least one name below the variable, and that
// first name starts with three characters that are no wildcard ("$HOME/.xsession-errors*" but not
// "$HOME/.*"), except in the shared temp folders.
bool too_broad(const Place& place) {
  if (place.take != Take::EveryFile && place.take != Take::Trash) return false;
  if (is_one_of(place.path.variable, kSharedTempVariables)) return false;
  if (place.path.components.empty()) return true;
  const std::string& first = place.path.components.front();
  const auto wildcard = first.find_first_of("*?[");
  return wildcard != std::string::npos && wildcard < 3;
}

Place place_at(const Json& json, const std::string& where, bool has_profiles) {
  if (!json.is_object()) refuse(bad(where, "objet attendu", "an object is expected"));
  only_keys(json, where, {"path", "take", "names", "depth", "min_age_hours", "own_files_only"});
  Place place;
  place.path = path_at(json, where, "path");
  if (place.path.uses_profile() && !has_profiles) {
    refuse(bad(at(where, "path"), "variable de profil sans « profiles »",
               "a profile variable without \"profiles\""));
  }
  place.take = take_named(text_at(json, where, "take"), at(where, "take"));
  place.names = names_at(json, where, "names", place.take == Take::Names);
  if (place.take == Take::Names && place.names.empty()) {
    refuse(bad(at(where, "names"), "au moins un motif", "at least one pattern"));
  }
  if (place.take != Take::Names && json.contains("names")) {
    refuse(bad(at(where, "names"), "seulement avec take « names »", "only with take \"names\""));
  }
  place.depth = static_cast<int>(count_at(json, where, "depth", 1, kMaxDepth).value_or(0));
  place.min_age_hours = static_cast<std::uint32_t>(
      count_at(json, where, "min_age_hours", 0, kMaxAgeHours).value_or(0));
  place.own_files_only = boolean_at(json, where, "own_files_only").value_or(false);
  if (too_broad(place)) {
    refuse(bad(at(where, "path"), "trop large : nommez un dossier sous la variable",
               "too broad: name a folder below the variable"));
  }
  return place;
}

ProfileSource profile_at(const Json& json, const std::string& where) {
  if (!json.is_object()) refuse(bad(where, "objet attendu", "an object is expected"));
  only_keys(json, where, {"kind", "root", "cache_root", "match"});
  ProfileSource source;
  const std::string kind = text_at(json, where, "kind");
  if (kind == "firefox_profiles_ini") {
    source.kind = ProfileKind::FirefoxProfilesIni;
  } else if (kind == "chromium_local_state") {
    source.kind = ProfileKind::ChromiumLocalState;
  } else if (kind == "folders") {
    source.kind = ProfileKind::Folders;
  } else {
    refuse(bad(at(where, "kind"), "firefox_profiles_ini, chromium_local_state ou folders",
               "firefox_profiles_ini, chromium_local_state or folders"));
  }
  for (const char* key : {"root", "cache_root"}) {
    if (std::string_view(key) == "cache_root" && !json.contains(key)) continue;
    PlacePath path = path_at(json, where, key);
    if (path.uses_profile()) {
      refuse(bad(at(where, key), "une variable de dossier, pas de profil",
                 "a folder variable, not a profile one"));
    }
    for (const std::string& component : path.components) {
      if (has_wildcard(component)) {
        refuse(bad(at(where, key), "sans « * »", "without \"*\""));
      }
    }
    if (std::string_view(key) == "root") {
      source.root = std::move(path);
    } else {
      source.cache_root = std::move(path);
    }
  }
  if (source.kind == ProfileKind::Folders) {
    source.match = text_at(json, where, "match");
    if (!is_plain_name(source.match))
      refuse(bad(at(where, "match"), "un motif de nom", "a name pattern"));
  } else if (json.contains("match")) {
    refuse(bad(at(where, "match"), "seulement pour « folders »", "only for \"folders\""));
  }
  return source;
}

Row row_at(const Json& json, const std::string& where, const std::string& definition_id,
           bool has_profiles, Origin origin) {
  if (!json.is_object()) refuse(bad(where, "objet attendu", "an object is expected"));
  only_keys(json, where, {"id", "label", "places", "tool"});
  Row row;
  row.id = definition_id + "." + id_at(json, where, "id");
  row.label = label_at(json, where);
  if (json.contains("tool")) {
    if (origin != Origin::Shipped) {
      refuse({"« tool » est réservé aux définitions livrées avec le programme",
              "\"tool\" is for the program's own definitions only"});
    }
    if (text_at(json, where, "tool") != kPnpmStorePrune) {
      refuse(bad(at(where, "tool"), "outil inconnu", "unknown tool"));
    }
    row.tool = Tool::PnpmStorePrune;
  }
  if (row.tool == Tool::None || json.contains("places")) {
    const Json& places = array_at(json, where, "places");
    if (places.empty() && row.tool == Tool::None)
      refuse(bad(at(where, "places"), "au moins un lieu", "at least one place"));
    for (std::size_t i = 0; i < places.size(); ++i)
      row.places.push_back(place_at(places[i], item(at(where, "places"), i), has_profiles));
  }
  return row;
}

Definition definition_of(const Json& json, Origin origin,
                         const std::vector<std::string>& category_keys) {
  if (!json.is_object()) refuse({"objet JSON attendu", "a JSON object is expected"});
  only_keys(
      json, "",
      {"id", "label", "group", "category", "needs_root", "processes", "profiles", "rows", "never"});
  Definition definition;
  definition.origin = origin;
  definition.id = id_at(json, "", "id");
  definition.label = label_at(json, "");
  definition.group = text_at(json, "", "group");
  if (find_group(definition.group) == nullptr) {
    refuse(bad("group", "browsers, communication, development, media, desktop ou system",
               "browsers, communication, development, media, desktop or system"));
  }
  definition.category = text_at(json, "", "category");
  if (!is_one_of(definition.category, category_keys)) {
    refuse(bad("category", "une des quatre catégories", "one of the four categories"));
  }
  if (json.contains("needs_root") && origin != Origin::Shipped) {
    refuse({"« needs_root » est réservé aux définitions livrées avec le programme",
            "\"needs_root\" is for the program's own definitions only"});
  }
  definition.needs_root = boolean_at(json, "", "needs_root").value_or(false);
  definition.processes = names_at(json, "", "processes", false);
  for (std::size_t i = 0; i < definition.processes.size(); ++i) {
    if (definition.processes[i].size() > 64) {
      refuse(bad(item("processes", i), "64 octets au plus", "at most 64 bytes"));
    }
  }
  if (json.contains("profiles")) {
    const Json& profiles = array_at(json, "", "profiles");
    for (std::size_t i = 0; i < profiles.size(); ++i)
      definition.profiles.push_back(profile_at(profiles[i], item("profiles", i)));
  }
  const Json& rows = array_at(json, "", "rows");
  if (rows.empty()) refuse(bad("rows", "au moins une ligne", "at least one row"));
  std::set<std::string> row_ids;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row row = row_at(rows[i], item("rows", i), definition.id, !definition.profiles.empty(), origin);
    if (!row_ids.insert(row.id).second) {
      refuse(bad(item("rows", i) + ".id", "déjà utilisé", "already used"));
    }
    definition.rows.push_back(std::move(row));
  }
  definition.never = names_at(json, "", "never", false);
  return definition;
}

}  // namespace

std::string PlacePath::text() const {
  std::string text = "$" + variable;
  for (const std::string& component : components) text += "/" + component;
  return text;
}

bool PlacePath::uses_profile() const { return is_one_of(variable, kProfileVariables); }

Parsed<PlacePath> parse_place_path(std::string_view text) {
  Parsed<PlacePath> parsed;
  if (text.empty() || text.front() != '$') {
    parsed.refusal = {"le chemin commence par une variable connue",
                      "a path starts with a known variable"};
    return parsed;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto slash = text.find('/', start);
    parts.emplace_back(
        text.substr(start, slash == std::string_view::npos ? text.npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  PlacePath path;
  path.variable = parts.front().substr(1);
  if (!is_one_of(path.variable, kFolderVariables) && !is_one_of(path.variable, kProfileVariables)) {
    parsed.refusal = {"variable inconnue « $" + path.variable + " »",
                      "unknown variable \"$" + path.variable + "\""};
    return parsed;
  }
  if (parts.size() - 1 > kMaxComponents) {
    parsed.refusal = {"chemin trop long", "path too long"};
    return parsed;
  }
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (!is_plain_name(parts[i])) {
      parsed.refusal = {"nom vide, « . », « .. », « \\ » ou caractère de contrôle dans le chemin",
                        "empty name, \".\", \"..\", \"\\\" or control character in the path"};
      return parsed;
    }
    path.components.push_back(std::move(parts[i]));
  }
  parsed.value = std::move(path);
  return parsed;
}

namespace {

// A definition file or the protected list: bounded, valid JSON, then `build`, whose refusal (or a
// value of the wrong type) becomes the answer's reason.
template <typename Value, typename Build>
Parsed<Value> parse_file(std::string_view text, Build build) {
  Parsed<Value> parsed;
  if (text.size() > kMaxDefinitionBytes) {
    parsed.refusal = {"fichier trop grand", "file too large"};
    return parsed;
  }
  // Definitions nest a few levels; anything deeper is not one.
  JsonRead read = read_json(text, {}, 16);
  if (!read.value) {
    parsed.refusal = {"JSON invalide", "not valid JSON"};
    return parsed;
  }
  if (read.repeated_key) {
    parsed.refusal = {"une clé apparaît deux fois", "a key appears twice"};
    return parsed;
  }
  try {
    parsed.value = build(*read.value);
  } catch (const Refused& refused) {
    parsed.refusal = refused.why;
  } catch (const Json::exception&) {
    parsed.refusal = {"valeur invalide", "bad value"};
  }
  return parsed;
}

ProtectedList protected_list_of(const Json& json) {
  if (!json.is_object()) refuse({"objet JSON attendu", "a JSON object is expected"});
  only_keys(json, "", {"folders", "names"});
  ProtectedList list;
  if (json.contains("folders")) {
    const Json& folders = array_at(json, "", "folders");
    for (std::size_t i = 0; i < folders.size(); ++i) {
      const std::string where = item("folders", i);
      if (!folders[i].is_string()) refuse(bad(where, "texte attendu", "a text is expected"));
      auto path = parse_place_path(folders[i].get<std::string>());
      if (!path.value) refuse({where + " : " + path.refusal.fr, where + ": " + path.refusal.en});
      if (path.value->uses_profile()) {
        refuse(bad(where, "une variable de dossier", "a folder variable"));
      }
      list.folders.push_back(std::move(*path.value));
    }
  }
  list.names = names_at(json, "", "names", false);
  return list;
}

}  // namespace

Parsed<Definition> parse_definition(std::string_view text, Origin origin,
                                    const std::vector<std::string>& category_keys) {
  return parse_file<Definition>(
      text, [&](const Json& json) { return definition_of(json, origin, category_keys); });
}

Parsed<ProtectedList> parse_protected_list(std::string_view text) {
  return parse_file<ProtectedList>(text, protected_list_of);
}

bool has_wildcard(std::string_view pattern) {
  return pattern.find_first_of("*?[") != std::string_view::npos;
}

namespace {

// One "[...]" set at the start of `pattern` against `c`; `length` is set to the set's length, 0
// when the "[" opens no set (it then stands for itself).
bool set_matches(std::string_view pattern, char c, std::size_t& length) {
  std::size_t at = 1;
  const bool negated = at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^');
  if (negated) ++at;
  bool matched = false;
  bool first = true;
  while (at < pattern.size() && (pattern[at] != ']' || first)) {
    first = false;
    const char low = pattern[at];
    if (at + 2 < pattern.size() && pattern[at + 1] == '-' && pattern[at + 2] != ']') {
      const char high = pattern[at + 2];
      if (static_cast<unsigned char>(c) >= static_cast<unsigned char>(low) &&
          static_cast<unsigned char>(c) <= static_cast<unsigned char>(high)) {
        matched = true;
      }
      at += 3;
    } else {
      if (c == low) matched = true;
      ++at;
    }
  }
  if (at >= pattern.size()) {
    length = 0;
    return false;
  }
  length = at + 1;
  return matched != negated;
}

bool matches_from(std::string_view pattern, std::string_view name) {
  // Iterative, with one point to come back to for the last "*": linear enough for names.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size()) {
      const char token = pattern[p];
      if (token == '*') {
        star = p++;
        star_name = n;
        continue;
      }
      if (token == '?') {
        ++p;
        ++n;
        continue;
      }
      if (token == '[') {
        std::size_t length = 0;
        const bool matched = set_matches(pattern.substr(p), name[n], length);
        if (length > 0 && matched) {
          p += length;
          ++n;
          continue;
        }
        if (length == 0 && name[n] == '[') {
          ++p;
          ++n;
          continue;
        }
      } else if (token == name[n]) {
        ++p;
        ++n;
        continue;
      }
    }
    if (star == std::string_view::npos) return false;
    p = star + 1;
    n = ++star_name;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool name_matches(std::string_view pattern, std::string_view name) {
  if (!name.empty() && name.front() == '.' && (pattern.empty() || pattern.front() != '.')) {
    return false;
  }
  return matches_from(pattern, name);
}

bool is_log_name(std::string_view name) {
  for (const std::string_view end : {".log", ".log.gz", ".log.old"}) {
    if (name.size() > end.size() && name.ends_with(end)) return true;
  }
  // .log.N
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
  const std::string_view digits = name.substr(dot + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const std::string_view before = name.substr(0, dot);
  return before.size() > 4 && before.ends_with(".log");
}

bool is_cleaner_id(std::string_view text) {
  return !text.empty() && text.size() <= kMaxIdBytes &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
         });
}

const Group* find_group(std::string_view id) {
  for (const Group& group : kGroups) {
    if (group.id == id) return &group;
  }
  return nullptr;
}

}  // namespace brivantor::cleaning

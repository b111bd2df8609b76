// The definition files are outside input: a file that breaks one rule is left out whole, with a
// note naming it and the reason, and every other file still loads.

#include "commands/cleaner/definition.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "commands/cleaner/cleaner_catalog.h"
#include "commands/cleaner/cleaner_rules.h"
#include "support/temp_folder.h"

namespace brivantor::cleaning {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A definition that loads, with `id`, and `extra` put before its last brace.
std::string definition_text(const std::string& id, const std::string& extra = "",
                            const std::string& path = "$XDG_CACHE_HOME/app") {
  return R"({"id": ")" + id + R"(", "label": {"fr": "Appli", "en": "App"}, "group": "media",
            "category": "cache",
            "rows": [{"id": "cache", "label": {"fr": "Cache", "en": "Cache"},
                      "places": [{"path": ")" +
         path + R"(", "take": "every_file"}]}])" + extra + "}";
}

Parsed<Definition> parse(const std::string& text, Origin origin = Origin::Shipped) {
  return parse_definition(text, origin, category_keys());
}

TEST(CleanerDefinitions, AGoodOneParsesIntoItsRowsAndPlaces) {
  const auto parsed = parse(R"({
    "id": "chromium", "label": {"fr": "Chromium", "en": "Chromium"}, "group": "browsers",
    "category": "browser", "needs_root": false, "processes": ["chromium", "chrome"],
    "profiles": [{"kind": "chromium_local_state", "root": "$XDG_CONFIG_HOME/chromium",
                  "cache_root": "$XDG_CACHE_HOME/chromium"}],
    "rows": [{"id": "cache", "label": {"fr": "Cache", "en": "Cache"},
              "places": [{"path": "$PROFILE_CACHE/Cache", "take": "every_file"},
                         {"path": "$HOME", "take": "names", "names": ["core", "core.[0-9]*"],
                          "depth": 1},
                         {"path": "$TMP", "take": "every_file", "min_age_hours": 24,
                          "own_files_only": true}]}],
    "never": ["Service Worker", "Bookmarks.bak"]})");
  ASSERT_TRUE(parsed.value) << parsed.refusal.en;
  const Definition& d = *parsed.value;
  EXPECT_EQ(d.id, "chromium");
  EXPECT_EQ(d.processes, (std::vector<std::string>{"chromium", "chrome"}));
  ASSERT_EQ(d.profiles.size(), 1u);
  EXPECT_EQ(d.profiles[0].kind, ProfileKind::ChromiumLocalState);
  EXPECT_EQ(d.profiles[0].root.text(), "$XDG_CONFIG_HOME/chromium");
  EXPECT_EQ(d.profiles[0].cache_root->text(), "$XDG_CACHE_HOME/chromium");
  ASSERT_EQ(d.rows.size(), 1u);
  EXPECT_EQ(d.rows[0].id, "chromium.cache");
  ASSERT_EQ(d.rows[0].places.size(), 3u);
  EXPECT_EQ(d.rows[0].places[0].path.variable, "PROFILE_CACHE");
  EXPECT_EQ(d.rows[0].places[0].path.components, std::vector<std::string>{"Cache"});
  EXPECT_EQ(d.rows[0].places[1].take, Take::Names);
  EXPECT_EQ(d.rows[0].places[1].depth, 1);
  EXPECT_EQ(d.rows[0].places[2].min_age_hours, 24u);
  EXPECT_TRUE(d.rows[0].places[2].own_files_only);
  EXPECT_EQ(d.never, (std::vector<std::string>{"Service Worker", "Bookmarks.bak"}));
}

// Windows definitions load through the same reader, under their own variables.
TEST(CleanerDefinitions, APlaceThatEmptiesNamesWhatItEmpties) {
  for (const char* path : {"$HOME/.xsession-errors*", "$HOME/.var/app/*/cache", "$TMP", "$VAR_TMP",
                           "$TEMP", "$PROFILE_CACHE/Cache", "$HOME/abc*"}) {
    const auto parsed = parse(definition_text(
        "app", R"(, "profiles": [{"kind": "folders", "root": "$HOME/.app", "match": "*"}])", path));
    EXPECT_TRUE(parsed.value) << path << ": " << parsed.refusal.en;
  }
}

TEST(CleanerDefinitions, WindowsDefinitionsReadTheSameWay) {
  const auto parsed = parse(R"({
    "id": "edge", "label": {"fr": "Microsoft Edge", "en": "Microsoft Edge"},
    "group": "browsers", "category": "browser", "processes": ["msedge.exe"],
    "profiles": [{"kind": "chromium_local_state",
                  "root": "$LOCALAPPDATA/Microsoft/Edge/User Data"}],
    "rows": [{"id": "cache", "label": {"fr": "Cache", "en": "Cache"},
              "places": [{"path": "$PROFILE/Cache", "take": "every_file"},
                         {"path": "$PROFILE/Code Cache", "take": "every_file"}]}]})");
  ASSERT_TRUE(parsed.value) << parsed.refusal.en;
  EXPECT_EQ(parsed.value->profiles[0].root.variable, "LOCALAPPDATA");
  EXPECT_FALSE(parsed.value->profiles[0].cache_root);
}

// Each line: a text (or a change to a good one) and the words its refusal holds.
TEST(CleanerDefinitions, EveryBrokenRuleRefusesTheWholeFile) {
  struct Case {
    std::string text;
    std::string reason;  // in the English refusal
    Origin origin = Origin::Shipped;
  };
  const std::string big_name(41, 'a');
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {"[]", "a JSON object is expected"},
      {definition_text("app", R"(, "colour": "red")"), "unknown key \"colour\""},
      // The second "never" would silently win over the first.
      {definition_text("app", R"(, "never": ["Bookmarks*"], "never": [])"), "a key appears twice"},
      {definition_text("App"), "bad \"id\""},
      {definition_text("a-b"), "bad \"id\""},
      {definition_text(""), "bad \"id\""},
      {definition_text(big_name), "bad \"id\""},
      {definition_text("app", "", "$HOME/a/../b"), "\"..\""},
      {definition_text("app", "", "$HOME/./b"), "\".\""},
      {definition_text("app", "", "$HOME//b"), "empty name"},
      {definition_text("app", "", "$HOME/b/"), "empty name"},
      {definition_text("app", "", "/tmp/b"), "starts with a known variable"},
      {definition_text("app", "", "~/b"), "starts with a known variable"},
      {definition_text("app", "", "$NOPE/b"), "unknown variable \"$NOPE\""},
      {definition_text("app", "", "$HOME/a\\\\..\\\\b"), "\"\\\""},
      {definition_text("app", "", "$HOME"), "too broad"},
      {definition_text("app", "", "$XDG_CONFIG_HOME/*"), "too broad"},
      {definition_text("app", "", "$HOME/.*"), "too broad"},
      {definition_text("app", "", "$HOME/ab*/x"), "too broad"},
      {definition_text("app", "", "$PROFILE/Cache"), "a profile variable without \"profiles\""},
      {definition_text("app", R"(, "needs_root": true)"), "\"needs_root\" is for the program's",
       Origin::Person},
      {definition_text("app", R"(, "needs_root": false)"), "\"needs_root\" is for the program's",
       Origin::Person},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "development",
           "category": "cache", "rows": [{"id": "prune", "label": {"fr": "P", "en": "P"},
           "tool": "pnpm_store_prune"}]})",
       "\"tool\" is for the program's", Origin::Person},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "development",
           "category": "cache", "rows": [{"id": "prune", "label": {"fr": "P", "en": "P"},
           "tool": "rm_rf"}]})",
       "unknown tool"},
      {R"({"id": "app", "label": {"fr": "A"}, "group": "media", "category": "cache",
           "rows": []})",
       "\"label.en\" is missing"},
      {R"({"id": "app", "label": {"fr": "A", "en": ""}, "group": "media", "category": "cache",
           "rows": []})",
       "1 to 80 characters"},
      {R"({"id": "app", "label": {"fr": "A", "en": "A\u001b[2J"}, "group": "media",
           "category": "cache", "rows": []})",
       "no control character"},
      {R"({"id": "app", "label": {"fr": "A", "en": ")" + std::string(81, 'x') +
           R"("}, "group": "media", "category": "cache", "rows": []})",
       "1 to 80 characters"},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "games", "category": "cache",
           "rows": []})",
       "bad \"group\""},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "media", "category": "junk",
           "rows": []})",
       "bad \"category\""},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "media", "category": "cache",
           "rows": []})",
       "at least one row"},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "media", "category": "cache",
           "rows": [{"id": "a", "label": {"fr": "A", "en": "A"}, "places": [
             {"path": "$HOME/x", "take": "everything"}]}]})",
       "every_file, logs, names or trash"},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "media", "category": "cache",
           "rows": [{"id": "a", "label": {"fr": "A", "en": "A"}, "places": [
             {"path": "$HOME/x", "take": "names"}]}]})",
       "\"rows[0].places[0].names\" is missing"},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "media", "category": "cache",
           "rows": [{"id": "a", "label": {"fr": "A", "en": "A"}, "places": [
             {"path": "$HOME/x", "take": "names", "names": ["../core"]}]}]})",
       "one name"},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "media", "category": "cache",
           "rows": [{"id": "a", "label": {"fr": "A", "en": "A"}, "places": [
             {"path": "$HOME/x", "take": "logs", "depth": 0}]}]})",
       "between 1 and 64"},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "media", "category": "cache",
           "rows": [{"id": "a", "label": {"fr": "A", "en": "A"}, "places": [
             {"path": "$HOME/x", "take": "logs"}]},
                    {"id": "a", "label": {"fr": "B", "en": "B"}, "places": [
             {"path": "$HOME/y", "take": "logs"}]}]})",
       "already used"},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "media", "category": "cache",
           "profiles": [{"kind": "folders", "root": "$HOME/.app"}],
           "rows": [{"id": "a", "label": {"fr": "A", "en": "A"}, "places": [
             {"path": "$PROFILE/Cache", "take": "every_file"}]}]})",
       "\"profiles[0].match\" is missing"},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "media", "category": "cache",
           "profiles": [{"kind": "registry", "root": "$HOME/.app"}],
           "rows": [{"id": "a", "label": {"fr": "A", "en": "A"}, "places": [
             {"path": "$PROFILE/Cache", "take": "every_file"}]}]})",
       "firefox_profiles_ini, chromium_local_state or folders"},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "media", "category": "cache",
           "profiles": [{"kind": "folders", "root": "$PROFILE", "match": "*"}],
           "rows": [{"id": "a", "label": {"fr": "A", "en": "A"}, "places": [
             {"path": "$PROFILE/Cache", "take": "every_file"}]}]})",
       "a folder variable, not a profile one"},
      {R"({"id": "app", "label": {"fr": "A", "en": "A"}, "group": "media", "category": "cache",
           "processes": ["a/b"],
           "rows": [{"id": "a", "label": {"fr": "A", "en": "A"}, "places": [
             {"path": "$HOME/x", "take": "logs"}]}]})",
       "one name"},
      {std::string(kMaxDefinitionBytes + 1, ' '), "file too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 300));
    const auto parsed = parse(c.text, c.origin);
    EXPECT_FALSE(parsed.value);
    EXPECT_NE(parsed.refusal.en.find(c.reason), std::string::npos) << parsed.refusal.en;
    EXPECT_FALSE(parsed.refusal.fr.empty());
  }
}

TEST(CleanerDefinitions, PatternsMatchWithinOneNameAndHideDotNames) {
  EXPECT_TRUE(name_matches("*", "cache"));
  EXPECT_FALSE(name_matches("*", ".cache"));
  EXPECT_TRUE(name_matches(".*", ".cache"));
  EXPECT_TRUE(name_matches(".xsession-errors*", ".xsession-errors.old"));
  EXPECT_TRUE(name_matches("core", "core"));
  EXPECT_FALSE(name_matches("core", "core.txt"));
  EXPECT_TRUE(name_matches("core.[0-9]*", "core.1234"));
  EXPECT_FALSE(name_matches("core.[0-9]*", "core.txt"));
  EXPECT_TRUE(name_matches("[!a]x", "bx"));
  EXPECT_FALSE(name_matches("[!a]x", "ax"));
  EXPECT_TRUE(name_matches("a?c", "abc"));
  EXPECT_TRUE(name_matches("*.json.bak", "scenes.json.bak"));
  EXPECT_FALSE(name_matches("*.json.bak", "scenes.json"));
  EXPECT_TRUE(name_matches("[x", "[x"));  // an unclosed set stands for itself
  EXPECT_TRUE(name_matches("*a*b*c*", std::string(50, 'a') + "bc"));
  EXPECT_FALSE(name_matches("*a*b*c*", std::string(5000, 'a')));
}

TEST(CleanerDefinitions, LogNamesEndAsLogsDo) {
  for (const char* name : {"app.log", "app.log.1", "app.log.12", "app.log.gz", "app.log.old"})
    EXPECT_TRUE(is_log_name(name)) << name;
  for (const char* name : {".log", "app.logs", "app.log.x", "log", "app.LOG", "catalog", ".log.1"})
    EXPECT_FALSE(is_log_name(name)) << name;
}

TEST(CleanerDefinitions, TheProtectedListHoldsFoldersAndNames) {
  auto parsed = parse_protected_list(
      R"({"folders": ["$XDG_CACHE_HOME/keepassxc", "$HOME/.var/app/*/cache/x"],
          "names": ["qmlcache", "uno_packages"]})");
  ASSERT_TRUE(parsed.value) << parsed.refusal.en;
  EXPECT_EQ(parsed.value->folders.size(), 2u);
  EXPECT_EQ(parsed.value->names, (std::vector<std::string>{"qmlcache", "uno_packages"}));
  EXPECT_FALSE(parse_protected_list(R"({"folders": ["/etc"]})").value);
  EXPECT_FALSE(parse_protected_list(R"({"folders": [], "extra": 1})").value);
  EXPECT_FALSE(parse_protected_list(R"({"names": ["a/b"]})").value);
  EXPECT_FALSE(parse_protected_list(R"({"folders": ["$PROFILE/x"]})").value);
}

// The files of a folder: the bad ones are named in notes, the good ones load, in name order.
TEST(CleanerCatalog, LeavesOutEachBadFileWithANoteAndLoadsTheRest) {
  TempFolder shipped;
  TempFolder person;
  shipped.write("linux/a_good.json", definition_text("good"));
  shipped.write("linux/b_unknown_key.json", definition_text("bad1", R"(, "oops": 1)"));
  shipped.write("linux/c_same_id.json", definition_text("good"));
  shipped.write("linux/d_too_large.json", std::string(kMaxDefinitionBytes + 10, ' '));
  shipped.write("linux/notes.txt", "not a definition");
  shipped.write("protected.json", R"({"folders": [], "names": []})");
  ASSERT_EQ(mkfifo((shipped.path() / "linux/e_fifo.json").c_str(), 0600), 0);
  fs::create_symlink(shipped.path() / "linux/a_good.json", shipped.path() / "linux/f_link.json");
  fs::create_directory(shipped.path() / "linux/g_folder.json");
  shipped.write("windows/edge.json", definition_text("edge", "", "$LOCALAPPDATA/Edge/Cache"));
  person.write("mine.json", definition_text("mine"));
  person.write("reuse.json", definition_text("good"));
  person.write("root.json", definition_text("rooted", R"(, "needs_root": true)"));
  person.write("generic.json", definition_text("other_caches"));

  const Catalog catalog = load_catalog({shipped.str(), person.str(), true});

  std::vector<std::string> ids;
  for (const Definition& d : catalog.definitions) ids.push_back(d.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"good", "mine", "other_caches", "other_logs"}));
  EXPECT_EQ(catalog.find("good")->origin, Origin::Shipped);
  EXPECT_EQ(catalog.find("mine")->origin, Origin::Person);
  EXPECT_EQ(catalog.find("other_caches")->origin, Origin::BuiltIn);
  ASSERT_TRUE(catalog.protected_list);
  std::map<std::string, std::string> refused;
  for (const Note& note : catalog.notes) {
    EXPECT_EQ(note.code, "definition_refused");
    EXPECT_NE(note.words.en.find(note.file), std::string::npos);
    EXPECT_NE(note.words.fr.find(note.file), std::string::npos);
    refused[note.file] = note.words.en;
  }
  EXPECT_EQ(refused.size(), 9u);
  EXPECT_NE(refused["b_unknown_key.json"].find("unknown key \"oops\""), std::string::npos);
  EXPECT_NE(refused["c_same_id.json"].find("already taken"), std::string::npos);
  EXPECT_NE(refused["d_too_large.json"].find("too large"), std::string::npos);
  EXPECT_NE(refused["e_fifo.json"].find("not a regular file"), std::string::npos);
  EXPECT_NE(refused["f_link.json"].find("symbolic link"), std::string::npos);
  EXPECT_NE(refused["g_folder.json"].find("not a regular file"), std::string::npos);
  EXPECT_NE(refused["reuse.json"].find("already taken"), std::string::npos);
  EXPECT_NE(refused["root.json"].find("needs_root"), std::string::npos);
  EXPECT_NE(refused["generic.json"].find("already taken"), std::string::npos);
  EXPECT_EQ(to_json(catalog.notes.front())["code"], "definition_refused");
  EXPECT_EQ(to_json(catalog.notes.front())["file"], catalog.notes.front().file);
}

TEST(CleanerCatalog, WithoutTheProtectedListTheGenericCleanersTakeNothing) {
  TempFolder shipped;
  shipped.write("linux/good.json", definition_text("good"));
  const Catalog catalog = load_catalog({shipped.str(), std::nullopt, true});
  EXPECT_FALSE(catalog.protected_list);
  ASSERT_EQ(catalog.notes.size(), 1u);
  EXPECT_EQ(catalog.notes[0].code, "protected_list_unreadable");
  // The Windows layout has no generic cleaners, and so needs no list.
  const Catalog windows = load_catalog({shipped.str(), std::nullopt, false});
  EXPECT_TRUE(windows.notes.empty());
  EXPECT_EQ(windows.definitions.size(), 1u);
}

}  // namespace
}  // namespace brivantor::cleaning

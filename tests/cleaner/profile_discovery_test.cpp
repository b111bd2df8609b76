// Where a browser keeps its profiles is read from files anyone's browser (or anyone) may have
// written: a name that would leave the profiles' root is ignored, and so is a file that is not a
// regular one.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "commands/cleaner/cleaner_places.h"
#include "commands/cleaner/profile_files.h"
#include "support/temp_folder.h"

namespace brivantor::cleaning {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using Names = std::vector<std::string>;

TEST(ProfileFiles, FirefoxSectionsGiveTheirPathsBelowTheRoot) {
  const auto entries = firefox_profile_entries(
      "[General]\r\nStartWithLastProfile=1\r\n\r\n"
      "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=abc.default-release\r\n\r\n"
      "[Profile1]\nName=old\nIsRelative=1\nPath=Profiles/x.old\n"
      "[Profile2]\nIsRelative=0\nPath=/home/a/.mozilla/firefox/elsewhere\n"
      "[Profile3]\nIsRelative=0\nPath=/home/b/secret\n"
      "[Profile4]\nIsRelative=1\nPath=../../Documents\n"
      "[Profile5]\nIsRelative=1\nPath=a/../../b\n"
      "[Profile6]\nIsRelative=1\nPath=\n"
      "[Profile7]\nName=none\n"
      "[Install4F96D1932A9F858E]\nDefault=abc.default-release\n"
      "; a comment\n[Profile8]\nPath=/home/a/.mozilla/firefox/../../../etc\nIsRelative=0\n"
      "[Profile9]\nPath=./x\n");
  const std::string root = "/home/a/.mozilla/firefox";
  std::vector<Names> below;
  for (const auto& entry : entries) {
    below.push_back(profile_names_below(root, entry).value_or(Names{"<refused>"}));
  }
  EXPECT_EQ(below, (std::vector<Names>{{"abc.default-release"},
                                       {"Profiles", "x.old"},
                                       {"elsewhere"},
                                       {"<refused>"},
                                       {"<refused>"},
                                       {"<refused>"},
                                       {"<refused>"},
                                       {"<refused>"}}));
  // A root given with a separator at its end compares the same.
  EXPECT_EQ(profile_names_below(root + "/", {"/home/a/.mozilla/firefox/p", false}), Names{"p"});
  EXPECT_FALSE(profile_names_below(root, {"/home/a/.mozilla/firefoxes/p", false}));
  EXPECT_FALSE(profile_names_below(root, {root, false}));
}

TEST(ProfileFiles, ChromiumKeysAreOneNameEach) {
  EXPECT_EQ(chromium_profile_names(R"({"profile": {"info_cache": {
              "Default": {}, "Profile 1": {"name": "Work"}, "../x": {}, "a/b": {}, "": {},
              ".": {}, "..": {}, "a\\b": {}, "tab\tname": {}}}})"),
            (Names{"Default", "Profile 1"}));
  EXPECT_TRUE(chromium_profile_names("{").empty());
  EXPECT_TRUE(chromium_profile_names(R"({"profile": {"info_cache": []}})").empty());
  EXPECT_TRUE(chromium_profile_names(R"({"profile": "x"})").empty());
  EXPECT_TRUE(chromium_profile_names("[]").empty());
}

Variables home_variables(const TempFolder& home) {
  Variables variables;
  variables.folders["HOME"] = home.str();
  variables.folders["XDG_CONFIG_HOME"] = home.str() + "/.config";
  variables.folders["XDG_CACHE_HOME"] = home.str() + "/.cache";
  return variables;
}

ProfileSource source(ProfileKind kind, const std::string& root, const std::string& cache_root,
                     std::string match = {}) {
  ProfileSource made;
  made.kind = kind;
  made.root = *parse_place_path(root).value;
  if (!cache_root.empty()) made.cache_root = *parse_place_path(cache_root).value;
  made.match = std::move(match);
  return made;
}

std::vector<std::string> folders_of(const std::vector<Profile>& profiles) {
  std::vector<std::string> folders;
  for (const Profile& profile : profiles) folders.push_back(profile.folder);
  return folders;
}

TEST(ProfileDiscovery, FirefoxProfilesInEitherRootAndNeverOutsideIt) {
  TempFolder home;
  const auto variables = home_variables(home);
  for (const std::string root : {".mozilla/firefox", ".config/mozilla/firefox"}) {
    SCOPED_TRACE(root);
    home.write(root + "/profiles.ini",
               "[Profile0]\nIsRelative=1\nPath=abc.default\n"
               "[Profile1]\nIsRelative=1\nPath=../../outside\n"
               "[Profile2]\nIsRelative=0\nPath=" +
                   home.str() +
                   "/outside\n"
                   "[Profile3]\nIsRelative=1\nPath=missing.profile\n"
                   "[Profile4]\nIsRelative=1\nPath=linked\n"
                   "[Profile5]\nIsRelative=0\nPath=" +
                   home.str() + "/" + root +
                   "/abs.profile\n"
                   "[Profile6]\nIsRelative=1\nPath=abc.default\n");
    home.folder(root + "/abc.default");
    home.folder(root + "/abs.profile");
    home.folder("outside");
    fs::create_directory_symlink(home.path() / "outside", home.path() / root / "linked");
    const auto profiles = discover_profiles(
        source(ProfileKind::FirefoxProfilesIni, "$HOME/" + root, "$XDG_CACHE_HOME/mozilla/firefox"),
        variables);
    ASSERT_EQ(folders_of(profiles),
              (std::vector<std::string>{home.str() + "/" + root + "/abc.default",
                                        home.str() + "/" + root + "/abs.profile"}));
    EXPECT_EQ(profiles[0].cache_folder, home.str() + "/.cache/mozilla/firefox/abc.default");
    EXPECT_EQ(profiles[0].root, home.str() + "/" + root);
  }
}

TEST(ProfileDiscovery, ChromiumLocalStateAndItsHostileKeys) {
  TempFolder home;
  const auto variables = home_variables(home);
  home.write(".config/chromium/Local State",
             R"({"profile": {"info_cache": {"Default": {}, "Profile 1": {}, "../../outside": {},
                 "Gone": {}}}})");
  home.folder(".config/chromium/Default");
  home.folder(".config/chromium/Profile 1");
  home.folder("outside");
  const auto profiles =
      discover_profiles(source(ProfileKind::ChromiumLocalState, "$XDG_CONFIG_HOME/chromium",
                               "$XDG_CACHE_HOME/chromium"),
                        variables);
  EXPECT_EQ(folders_of(profiles),
            (std::vector<std::string>{home.str() + "/.config/chromium/Default",
                                      home.str() + "/.config/chromium/Profile 1"}));
  EXPECT_EQ(profiles[1].cache_folder, home.str() + "/.cache/chromium/Profile 1");
  // Without a cache root, the caches sit in the profile.
  const auto own = discover_profiles(
      source(ProfileKind::ChromiumLocalState, "$XDG_CONFIG_HOME/chromium", ""), variables);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0].cache_folder, own[0].folder);
}

TEST(ProfileDiscovery, AProfileFileThatIsNoRegularFileOrTooLargeGivesNothing) {
  TempFolder home;
  const auto variables = home_variables(home);
  home.folder(".config/chromium/Default");
  ASSERT_EQ(mkfifo((home.path() / ".config/chromium/Local State").c_str(), 0600), 0);
  EXPECT_TRUE(
      discover_profiles(source(ProfileKind::ChromiumLocalState, "$XDG_CONFIG_HOME/chromium", ""),
                        variables)
          .empty());
  // A link to a real file is not followed either.
  home.write("elsewhere/Local State", R"({"profile": {"info_cache": {"Default": {}}}})");
  home.folder(".config/other/Default");
  fs::create_symlink(home.path() / "elsewhere/Local State",
                     home.path() / ".config/other/Local State");
  EXPECT_TRUE(discover_profiles(
                  source(ProfileKind::ChromiumLocalState, "$XDG_CONFIG_HOME/other", ""), variables)
                  .empty());
  // A profiles.ini larger than the bound.
  home.folder(".mozilla/firefox/p");
  home.write(".mozilla/firefox/profiles.ini",
             "[Profile0]\nPath=p\n" + std::string(kMaxProfileFileBytes, ';'));
  EXPECT_TRUE(discover_profiles(
                  source(ProfileKind::FirefoxProfilesIni, "$HOME/.mozilla/firefox", ""), variables)
                  .empty());
  // A root that is a link leads nowhere.
  home.folder("real-root/Default");
  home.write("real-root/Local State", R"({"profile": {"info_cache": {"Default": {}}}})");
  fs::create_directory_symlink(home.path() / "real-root", home.path() / ".config/linked-root");
  EXPECT_TRUE(
      discover_profiles(source(ProfileKind::ChromiumLocalState, "$XDG_CONFIG_HOME/linked-root", ""),
                        variables)
          .empty());
}

TEST(ProfileDiscovery, FoldersMatchingTheirPattern) {
  TempFolder home;
  const auto variables = home_variables(home);
  home.folder(".thunderbird/a.default");
  home.folder(".thunderbird/b.default");
  home.folder(".thunderbird/.hidden.default");
  home.write(".thunderbird/c.default-file", "x");
  fs::create_directory_symlink(home.path() / ".thunderbird/a.default",
                               home.path() / ".thunderbird/z.default");
  const auto profiles = discover_profiles(
      source(ProfileKind::Folders, "$HOME/.thunderbird", "", "*.default"), variables);
  EXPECT_EQ(folders_of(profiles),
            (std::vector<std::string>{home.str() + "/.thunderbird/a.default",
                                      home.str() + "/.thunderbird/b.default"}));
}

TEST(PlaceExpansion, StarsStayInOneNameAndNeverPassALink) {
  TempFolder home;
  Variables variables;
  variables.folders["HOME"] = home.str();
  home.write(".var/app/org.a/cache/x", "1");
  home.write(".var/app/org.b/cache/y", "1");
  home.write(".var/app/.hidden/cache/z", "1");
  home.folder("elsewhere/cache");
  fs::create_directory_symlink(home.path() / "elsewhere", home.path() / ".var/app/org.link");
  home.write(".xsession-errors", "e");
  home.write(".xsession-errors.old", "e");
  fs::create_symlink(home.path() / ".xsession-errors", home.path() / ".xsession-errors.link");
  home.folder("real/cache");
  fs::create_directory_symlink(home.path() / "real", home.path() / "linked");

  const auto paths = [&](const std::string& text) {
    std::vector<std::string> found;
    for (const Spot& spot : expand_path(*parse_place_path(text).value, variables))
      found.push_back(spot.path.substr(home.str().size()));
    return found;
  };
  EXPECT_EQ(paths("$HOME/.var/app/*/cache"),
            (std::vector<std::string>{"/.var/app/org.a/cache", "/.var/app/org.b/cache"}));
  EXPECT_EQ(paths("$HOME/.xsession-errors*"),
            (std::vector<std::string>{"/.xsession-errors", "/.xsession-errors.old"}));
  EXPECT_TRUE(paths("$HOME/linked/cache").empty());
  EXPECT_TRUE(paths("$XDG_CACHE_HOME/x").empty());  // not defined here
  EXPECT_EQ(paths("$HOME"), std::vector<std::string>{""});
}

}  // namespace
}  // namespace brivantor::cleaning

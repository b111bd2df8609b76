#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/command_table.h"
#include "commands/optimizer/optimizer.h"
#include "core/command_surface.h"
#include "platform/autostart.h"
#include "platform/linux/desktop_entry.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
namespace ls = platform::linux_side;
using testing::ConsoleCapture;
using testing::ScopedEnv;
using testing::TempFolder;

std::string entry(const std::string& exec, const std::string& extra = "") {
  return "[Desktop Entry]\nType=Application\nName=Some App\nName[fr]=Une appli\nExec=" + exec +
         "\n" + extra;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> names(const std::vector<platform::AutostartEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

// A user config home and two system config folders, as the session sees them.
struct FakeXdg {
  TempFolder root;
  platform::AutostartFolders folders() const {
    return {root.str() + "/config/autostart",
            {root.str() + "/xdg-a/autostart", root.str() + "/xdg-b/autostart"}};
  }
  fs::path user(const std::string& file) const { return root.path() / "config/autostart" / file; }
};

TEST(DesktopEntries, ReadsHiddenAndExecOfTheMainGroupOnly) {
  struct Case {
    const char* text;
    bool hidden;
    const char* exec;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nExec=nm-applet\n", false, "nm-applet"},
      {"[Desktop Entry]\nHidden=true\nExec=x --y\n", true, "x --y"},
      {"[Desktop Entry]\r\nHidden = true\r\nExec = x %U\r\n", true, "x %U"},
      {"[Desktop Entry]\nHidden=True\nExec=x\n", false, "x"},  // booleans are lower case
      {"[Desktop Entry]\nHidden=false\nHidden=true\nExec=x\nExec=y\n", false, "x"},
      {"# Hidden=true\n[Desktop Entry]\n#Exec=z\nExec=x\n", false, "x"},
      {"[Desktop Action New]\nExec=x --new\nHidden=true\n[Desktop Entry]\nExec=x\n", false, "x"},
      {"Exec=x\n", false, ""},
  };
  for (const Case& c : cases) {
    const auto parsed = ls::parse_desktop_entry(c.text);
    EXPECT_EQ(parsed.hidden, c.hidden) << c.text;
    EXPECT_EQ(parsed.exec, c.exec) << c.text;
  }
}

TEST(DesktopEntries, HiddenMarkKeepsEveryOtherLine) {
  const std::string original =
      "# made by hand\n[Desktop Entry]\nName=App\nHidden=false\nExec=app\n"
      "[Desktop Action New]\nHidden=false\nExec=app --new\n";
  const std::string marked = ls::with_hidden_mark(original);
  EXPECT_EQ(marked,
            "# made by hand\n[Desktop Entry]\nHidden=true\nName=App\nExec=app\n"
            "[Desktop Action New]\nHidden=false\nExec=app --new\n");
  EXPECT_TRUE(ls::parse_desktop_entry(marked).hidden);
  EXPECT_EQ(ls::parse_desktop_entry(marked).exec, "app");
  EXPECT_EQ(ls::with_hidden_mark(marked), marked);
}

TEST(DesktopEntries, OnlyDesktopFilesNameEntries) {
  for (const auto& [file, name] : std::vector<std::pair<std::string, std::optional<std::string>>>{
           {"nm-applet.desktop", "nm-applet"},
           {"org.gnome.App.desktop", "org.gnome.App"},
           {".desktop", {}},
           {"notes.txt", {}},
           {"x.desktop~", {}},
           {"x.Desktop", {}}}) {
    EXPECT_EQ(ls::autostart_name(file), name) << file;
  }
  for (const char* bad : {"", ".", "..", "../x", "a/b", "/etc/passwd"}) {
    EXPECT_FALSE(ls::is_plain_entry_name(bad)) << bad;
  }
  EXPECT_FALSE(ls::is_plain_entry_name(std::string("a\0b", 3)));
  EXPECT_TRUE(ls::is_plain_entry_name("..hidden"));
}

TEST(StartupPrograms, UserEntriesWinAndSwitchedOffOnesStayListed) {
  FakeXdg xdg;
  xdg.root.write("xdg-a/autostart/zeal.desktop", entry("/usr/bin/zeal --tray"));
  xdg.root.write("xdg-a/autostart/agent.desktop", entry("/usr/lib/agent"));
  xdg.root.write("xdg-a/autostart/tracker.desktop", entry("tracker-miner"));
  xdg.root.write("xdg-a/autostart/notes.txt", "Exec=nope\n");
  xdg.root.write("xdg-b/autostart/agent.desktop", entry("/opt/other-agent"));
  xdg.root.write("xdg-b/autostart/blueman.desktop", entry("blueman-applet"));
  xdg.root.write("xdg-b/autostart/off.desktop", entry("off", "Hidden=true\n"));
  xdg.root.write("xdg-b/autostart/noexec.desktop", "[Desktop Entry]\nName=x\n");
  xdg.root.write(
      "xdg-b/autostart/at-spi-dbus-bus.desktop",
      entry("/usr/libexec/at-spi-bus-launcher", "X-GNOME-Autostart-Phase=Initialization\n"));
  // Switched off by the user, the second with nothing but the mark.
  xdg.root.write("config/autostart/tracker.desktop", entry("tracker", "Hidden=true\n"));
  xdg.root.write("config/autostart/zeal.desktop", "[Desktop Entry]\nHidden=true\n");
  xdg.root.write("config/autostart/gone.desktop", "[Desktop Entry]\nHidden=true\n");
  xdg.root.write("config/autostart/blueman.desktop", entry("\"/home/u/bin/blueman\" --quiet"));
  xdg.root.write("config/autostart/mine.desktop", entry("  /home/u/bin/mine   %U"));
  xdg.root.folder("config/autostart/folder.desktop");

  const auto entries = platform::autostart_entries(xdg.folders());
  EXPECT_EQ(names(entries), (std::vector<std::string>{"agent", "at-spi-dbus-bus", "blueman", "mine",
                                                      "tracker", "zeal"}));

  ConsoleCapture console;
  const Answer answer = get_startup_programs(xdg.folders());
  ASSERT_TRUE(answer.is_ok());
  EXPECT_EQ(json_text(answer.value()),
            // The untranslated Name is the one shown; entries of the machine's folders are
            // started for every user; the accessibility bus is a piece of the desktop.
            R"([{"name":"agent","path":"/usr/lib/agent","enabled":true,"size":0,)"
            R"("display_name":"Some App","system_wide":true,"desktop_service":false},)"
            R"({"name":"at-spi-dbus-bus","path":"/usr/libexec/at-spi-bus-launcher","enabled":true,)"
            R"("size":0,"display_name":"Some App","system_wide":true,"desktop_service":true},)"
            R"({"name":"blueman","path":"\"/home/u/bin/blueman\"","enabled":true,"size":0,)"
            R"("display_name":"Some App","system_wide":false,"desktop_service":false},)"
            R"({"name":"mine","path":"/home/u/bin/mine","enabled":true,"size":0,)"
            R"("display_name":"Some App","system_wide":false,"desktop_service":false},)"
            R"({"name":"tracker","path":"tracker","enabled":false,"size":0,)"
            R"("display_name":"Some App","system_wide":true,"desktop_service":false},)"
            R"({"name":"zeal","path":"/usr/bin/zeal","enabled":false,"size":0,)"
            R"("display_name":"Some App","system_wide":true,"desktop_service":false}])");
  EXPECT_EQ(console.lines(), std::vector<std::string>{"✓ Found 6 startup programs"});
}

TEST(StartupPrograms, DesktopServicesByWhatTheEntrySaysOrByName) {
  struct Case {
    const char* text;
    bool desktop_part;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nExec=x\nX-GNOME-Autostart-Phase=Initialization\n", true},
      {"[Desktop Entry]\nExec=x\nX-GNOME-Autostart-Phase=Applications\n", false},
      {"[Desktop Entry]\nExec=x\nX-GNOME-AutoRestart=true\n", true},
      {"[Desktop Entry]\nExec=x\nX-GNOME-AutoRestart=false\n", false},
      {"[Desktop Entry]\nExec=x\nNoDisplay=true\n", false},
      {"[Other]\nX-GNOME-AutoRestart=true\n[Desktop Entry]\nExec=x\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ls::parse_desktop_entry(c.text).desktop_part, c.desktop_part) << c.text;
  }
  for (const auto& [name, service] :
       std::vector<std::pair<std::string, bool>>{{"at-spi-dbus-bus", true},
                                                 {"gnome-keyring-secrets", true},
                                                 {"polkit-gnome-authentication-agent-1", true},
                                                 {"org.gnome.SettingsDaemon.Power", true},
                                                 {"SecurityHealth", true},
                                                 {"nm-applet", false},
                                                 {"my-polkit", false},
                                                 {"zeal", false}}) {
    EXPECT_EQ(is_desktop_service(name, false), service) << name;
  }
  EXPECT_TRUE(is_desktop_service("zeal", true));
}

TEST(EnableStartupProgram, UndoesEitherKindOfSwitchingOff) {
  FakeXdg xdg;
  const std::string system_text = entry("/usr/lib/agent");
  xdg.root.write("xdg-a/autostart/agent.desktop", system_text);
  xdg.root.write("xdg-a/autostart/bare.desktop", entry("bare"));
  xdg.root.write("config/autostart/bare.desktop", "[Desktop Entry]\nHidden=true\n");
  xdg.root.write("config/autostart/mine.desktop", entry("mine", "Comment=keep me\n"));
  const auto enabled = [&] {
    std::vector<std::string> out;
    for (const auto& e : platform::autostart_entries(xdg.folders()))
      out.push_back(e.name + (e.enabled ? "+" : "-"));
    return out;
  };

  ConsoleCapture console;
  ASSERT_TRUE(disable_startup_program(xdg.folders(), "agent").is_ok());
  ASSERT_TRUE(disable_startup_program(xdg.folders(), "mine").is_ok());
  EXPECT_EQ(enabled(), (std::vector<std::string>{"agent-", "bare-", "mine-"}));

  for (const char* name : {"agent", "bare", "mine"}) {
    const Answer answer = enable_startup_program(xdg.folders(), name);
    ASSERT_TRUE(answer.is_ok()) << name << ": " << answer.error();
  }
  EXPECT_EQ(enabled(), (std::vector<std::string>{"agent+", "bare+", "mine+"}));
  // The marked copies of the machine's entries go, whichever wrote them; the user's own entry
  // keeps every line it had.
  EXPECT_FALSE(fs::exists(xdg.user("agent.desktop")));
  EXPECT_FALSE(fs::exists(xdg.user("bare.desktop")));
  EXPECT_EQ(read(xdg.user("mine.desktop")), entry("mine", "Comment=keep me\n"));
  EXPECT_EQ(console.lines().back(), "✓ Enabled startup program: mine");

  // An entry that is on stays as it is; names that are not listed are refused.
  EXPECT_TRUE(enable_startup_program(xdg.folders(), "mine").is_ok());
  for (const std::string name : {"absent", "../x", "", "off"}) {
    EXPECT_EQ(enable_startup_program(xdg.folders(), name).error(),
              "Failed to enable startup program: " + name);
  }
}

TEST(StartupPrograms, MissingFoldersGiveAnEmptyList) {
  TempFolder root;
  ConsoleCapture console;
  const Answer answer = get_startup_programs({root.str() + "/none", {root.str() + "/nothing"}});
  ASSERT_TRUE(answer.is_ok());
  EXPECT_EQ(json_text(answer.value()), "[]");
}

TEST(DisableStartupProgram, SystemEntryGetsAHiddenUserCopy) {
  FakeXdg xdg;
  const std::string system_text = entry("/usr/lib/agent", "X-GNOME-Autostart-Phase=Applications\n");
  const auto system_file = xdg.root.write("xdg-a/autostart/agent.desktop", system_text);
  xdg.root.write("xdg-a/autostart/other.desktop", entry("other"));

  ConsoleCapture console;
  const Answer answer = disable_startup_program(xdg.folders(), "agent");
  ASSERT_TRUE(answer.is_ok()) << answer.error();
  EXPECT_TRUE(answer.value().is_null());
  EXPECT_EQ(console.lines(), std::vector<std::string>{"✓ Disabled startup program: agent"});
  EXPECT_EQ(read(system_file), system_text);
  EXPECT_EQ(read(xdg.user("agent.desktop")), ls::with_hidden_mark(system_text));
  const auto after = platform::autostart_entries(xdg.folders());
  EXPECT_EQ(names(after), (std::vector<std::string>{"agent", "other"}));
  EXPECT_FALSE(after[0].enabled);
  EXPECT_TRUE(after[1].enabled);

  // Removing the user's entry brings the program back.
  fs::remove(xdg.user("agent.desktop"));
  EXPECT_EQ(names(platform::autostart_entries(xdg.folders())),
            (std::vector<std::string>{"agent", "other"}));
}

TEST(DisableStartupProgram, UserEntryIsMarkedInPlaceAndALinkIsReplacedNotFollowed) {
  FakeXdg xdg;
  xdg.root.write("config/autostart/mine.desktop", entry("mine", "Comment=keep me\n"));
  const auto target = xdg.root.write("elsewhere/linked.desktop", entry("linked"));
  fs::create_symlink(target, xdg.user("linked.desktop"));

  ConsoleCapture console;
  ASSERT_TRUE(disable_startup_program(xdg.folders(), "mine").is_ok());
  EXPECT_EQ(read(xdg.user("mine.desktop")),
            "[Desktop Entry]\nHidden=true\nType=Application\nName=Some App\nName[fr]=Une appli\n"
            "Exec=mine\nComment=keep me\n");

  ASSERT_TRUE(disable_startup_program(xdg.folders(), "linked").is_ok());
  EXPECT_FALSE(fs::is_symlink(xdg.user("linked.desktop")));
  EXPECT_EQ(read(target), entry("linked"));
  for (const auto& listed : platform::autostart_entries(xdg.folders())) {
    EXPECT_FALSE(listed.enabled) << listed.name;
  }
  // No temporary files are left beside the entries.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& item :
       fs::directory_iterator(xdg.root.path() / "config/autostart"))
    ++files;
  EXPECT_EQ(files, 2U);
}

TEST(DisableStartupProgram, AUserFolderThatIsALinkIsReadAndWrittenLikeTheSession) {
  FakeXdg xdg;
  xdg.root.write("xdg-a/autostart/agent.desktop", entry("agent"));
  xdg.root.write("dotfiles/autostart/mine.desktop", entry("mine"));
  xdg.root.folder("config");
  fs::create_directory_symlink(xdg.root.path() / "dotfiles/autostart",
                               xdg.root.path() / "config/autostart");
  EXPECT_EQ(names(platform::autostart_entries(xdg.folders())),
            (std::vector<std::string>{"agent", "mine"}));
  ConsoleCapture console;
  ASSERT_TRUE(disable_startup_program(xdg.folders(), "agent").is_ok());
  EXPECT_TRUE(fs::exists(xdg.root.path() / "dotfiles/autostart/agent.desktop"));
  EXPECT_FALSE(platform::autostart_entries(xdg.folders())[0].enabled);
}

TEST(DisableStartupProgram, CreatesTheUserFolderWhenMissing) {
  FakeXdg xdg;
  xdg.root.write("xdg-b/autostart/agent.desktop", entry("agent"));
  ConsoleCapture console;
  ASSERT_TRUE(disable_startup_program(xdg.folders(), "agent").is_ok());
  EXPECT_TRUE(ls::parse_desktop_entry(read(xdg.user("agent.desktop"))).hidden);
}

TEST(DisableStartupProgram, OnlyListedNamesAreTouched) {
  FakeXdg xdg;
  xdg.root.write("xdg-a/autostart/agent.desktop", entry("agent"));
  xdg.root.write("xdg-a/autostart/off.desktop", entry("off", "Hidden=true\n"));
  xdg.root.write("config/victim.desktop", entry("victim"));
  xdg.root.write("config/autostart/notes.txt", "keep");
  std::vector<std::string> tree_before;
  for (const auto& item : fs::recursive_directory_iterator(xdg.root.path())) {
    tree_before.push_back(item.path().string() + "=" + (item.is_regular_file() ? read(item) : ""));
  }

  ConsoleCapture console;
  for (const std::string& name : std::vector<std::string>{
           "../victim", "../../xdg-a/autostart/agent", "..", ".", "", "/etc/passwd",
           "agent.desktop", "notes", "off", "absent", "agent/", std::string("agent\0x", 7)}) {
    EXPECT_EQ(disable_startup_program(xdg.folders(), name).error(),
              "Failed to disable startup program: " + name)
        << name;
  }
  std::vector<std::string> tree_after;
  for (const auto& item : fs::recursive_directory_iterator(xdg.root.path())) {
    tree_after.push_back(item.path().string() + "=" + (item.is_regular_file() ? read(item) : ""));
  }
  EXPECT_EQ(tree_after, tree_before);
  EXPECT_TRUE(console.lines().empty());
}

TEST(DisableStartupProgram, CommandReadsTheFoldersFromTheEnvironment) {
  TempFolder root;
  root.write("sys/autostart/agent.desktop", entry("agent"));
  ScopedEnv config("XDG_CONFIG_HOME", root.str() + "/home-config");
  ScopedEnv dirs("XDG_CONFIG_DIRS", "relative/ignored:" + root.str() + "/sys");
  struct NoEvents final : EventSink {
    void send(std::string_view, const Json&) override {}
  } window;
  const auto table = command_table();
  const auto row = [&](const std::string& name) -> const Command& {
    return *std::find_if(table.begin(), table.end(),
                         [&](const Command& c) { return c.name == name; });
  };
  ConsoleCapture console;
  EXPECT_EQ(json_text(run_command(row("get_startup_programs_cmd"), Json::object(), window).value()),
            R"([{"name":"agent","path":"agent","enabled":true,"size":0,"display_name":"Some App",)"
            R"("system_wide":true,"desktop_service":false}])");
  ASSERT_TRUE(run_command(row("disable_startup_program_cmd"), {{"name", "agent"}}, window).is_ok());
  EXPECT_TRUE(fs::exists(root.path() / "home-config/autostart/agent.desktop"));
  EXPECT_EQ(json_text(run_command(row("get_startup_programs_cmd"), Json::object(), window).value()),
            R"([{"name":"agent","path":"agent","enabled":false,"size":0,"display_name":"Some App",)"
            R"("system_wide":true,"desktop_service":false}])");
  ASSERT_TRUE(run_command(row("enable_startup_program_cmd"), {{"name", "agent"}}, window).is_ok());
  EXPECT_TRUE(platform::autostart_entries(platform::autostart_folders())[0].enabled);
}

}  // namespace
}  // namespace brivantor

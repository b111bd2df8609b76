#include "platform/autostart.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "commands/optimizer/optimizer.h"
#include "platform/windows/wide_text.h"

namespace brivantor {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kUserRunKey[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

constexpr wchar_t kApprovedRun[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr wchar_t kApprovedFolder[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\StartupFolder";

// The first byte of the switch Windows keeps for an entry; nullopt when there is none.
std::optional<BYTE> approval_mark(HKEY root, const wchar_t* list, const std::string& name) {
  BYTE data[64]{};
  DWORD size = sizeof data;
  if (::RegGetValueW(root, list, platform::wide_of(name)->c_str(), RRF_RT_REG_BINARY, nullptr, data,
                     &size) != ERROR_SUCCESS ||
      size == 0) {
    return std::nullopt;
  }
  return data[0];
}

void set_approval(HKEY root, const wchar_t* list, const std::string& name, BYTE mark) {
  const BYTE data[12]{mark};
  ASSERT_EQ(::RegSetKeyValueW(root, list, platform::wide_of(name)->c_str(), REG_BINARY, data,
                              sizeof data),
            ERROR_SUCCESS);
}

void remove_approval(HKEY root, const wchar_t* list, const std::string& name) {
  ::RegDeleteKeyValueW(root, list, platform::wide_of(name)->c_str());
}

// Values of a real Run key (this user's, or the machine's in the test's own Wine prefix), under
// names no program uses, removed again with their switches whatever the test does.
class RunKeyValues : public ::testing::Test {
 protected:
  void SetUp() override { key_ = open(HKEY_CURRENT_USER); }
  void TearDown() override {
    for (const auto& [root, name] : written_) {
      ::RegDeleteKeyValueW(root, kRunKey, name.c_str());
      ::RegDeleteKeyValueW(root, kApprovedRun, name.c_str());
    }
    ::RegCloseKey(key_);
  }

  static HKEY open(HKEY root) {
    HKEY key = nullptr;
    EXPECT_EQ(::RegCreateKeyExW(root, kRunKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }

  std::string write(const std::string& name, const std::string& command, DWORD type = REG_SZ,
                    HKEY root = HKEY_CURRENT_USER) {
    const std::wstring wide_name = *platform::wide_of(name);
    const std::wstring data = *platform::wide_of(command);
    written_.emplace_back(root, wide_name);
    EXPECT_EQ(::RegSetKeyValueW(root, kRunKey, wide_name.c_str(), type, data.c_str(),
                                static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    return name;
  }

  static bool present(const std::string& name, HKEY root = HKEY_CURRENT_USER) {
    return ::RegGetValueW(root, kRunKey, platform::wide_of(name)->c_str(), RRF_RT_ANY, nullptr,
                          nullptr, nullptr) == ERROR_SUCCESS;
  }

  static std::optional<platform::AutostartEntry> listed(const std::string& name) {
    for (const auto& entry : platform::autostart_entries({})) {
      if (entry.name == name) return entry;
    }
    return std::nullopt;
  }

  static std::optional<Json> shown(const std::string& name) {
    const Answer answer = get_startup_programs({});
    EXPECT_TRUE(answer.is_ok());
    for (const Json& program : answer.value()) {
      if (program["name"] == name) return program;
    }
    return std::nullopt;
  }

  HKEY key_ = nullptr;
  std::vector<std::pair<HKEY, std::wstring>> written_;
};

TEST_F(RunKeyValues, DisablingKeepsTheRunValueAndShowsTheEntryDisabled) {
  const std::string name = write("BrivantorTestEntry caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC",
                                 "\"C:\\Program Files\\Caf\xC3\xA9\\app.exe\" --tray");
  const std::string neighbour = write("BrivantorTestNeighbour", R"(C:\Tool\other.exe)");

  const auto entry = listed(name);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->command, "\"C:\\Program Files\\Caf\xC3\xA9\\app.exe\" --tray");
  EXPECT_EQ(entry->file, kUserRunKey);
  auto row = shown(name);
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["path"], "C:\\Program Files\\Caf\xC3\xA9\\app.exe");
  EXPECT_EQ((*row)["enabled"], true);

  const Answer disabled = disable_startup_program({}, name);
  EXPECT_TRUE(disabled.is_ok()) << disabled.error();
  // The user's data stays: the Run value is kept, the switch beside it says "disabled".
  EXPECT_TRUE(present(name));
  EXPECT_EQ(approval_mark(HKEY_CURRENT_USER, kApprovedRun, name), BYTE{0x03});
  row = shown(name);
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["enabled"], false);
  EXPECT_TRUE(listed(neighbour)->enabled);
  EXPECT_FALSE(approval_mark(HKEY_CURRENT_USER, kApprovedRun, neighbour));

  // Switched on again where Windows switches it on, it shows as enabled.
  set_approval(HKEY_CURRENT_USER, kApprovedRun, name, 0x02);
  EXPECT_TRUE(listed(name)->enabled);
}

TEST_F(RunKeyValues, EntriesSwitchedOffElsewhereShowAsDisabled) {
  const std::string off = write("BrivantorTestOff", R"(C:\Tool\off.exe)");
  const std::string on = write("BrivantorTestOn", R"(C:\Tool\on.exe)");
  set_approval(HKEY_CURRENT_USER, kApprovedRun, off, 0x03);
  set_approval(HKEY_CURRENT_USER, kApprovedRun, on, 0x02);
  EXPECT_FALSE(listed(off)->enabled);
  EXPECT_TRUE(listed(on)->enabled);
}

TEST_F(RunKeyValues, MachineWideEntriesCanBeDisabledAsWell) {
  // The test's Wine prefix lets this process write the machine's keys, as an administrator may.
  const std::string name =
      write("BrivantorTestMachine", R"(C:\Tool\machine.exe /quiet)", REG_SZ, HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(listed(name));
  EXPECT_TRUE(platform::hide_autostart_entry({}, name));
  EXPECT_TRUE(present(name, HKEY_LOCAL_MACHINE));
  EXPECT_EQ(approval_mark(HKEY_LOCAL_MACHINE, kApprovedRun, name), BYTE{0x03});
  EXPECT_FALSE(listed(name)->enabled);
}

TEST(StartupCommandProgram, SplitsAsWindowsReadsAProgram) {
  struct Case {
    const char* command;
    const char* program;
  };
  for (const Case& c : {
           Case{R"("C:\Program Files\Tool\tool.exe" --tray)", R"(C:\Program Files\Tool\tool.exe)"},
           Case{R"(  C:\Tool\tool.exe /min)", R"(C:\Tool\tool.exe)"},
           Case{R"("C:\Tool\tool.exe")", R"(C:\Tool\tool.exe)"},
           Case{R"("C:\Unclosed Quote\tool.exe)", R"(C:\Unclosed Quote\tool.exe)"},
           Case{"\"tray caf\xC3\xA9.lnk\"", "tray caf\xC3\xA9.lnk"},
           Case{"   ", ""},
       }) {
    EXPECT_EQ(platform::command_program(c.command), c.program) << c.command;
  }
}

TEST_F(RunKeyValues, ListsExpandableCommandsAsWritten) {
  const std::string name =
      write("BrivantorTestExpand", R"(%ProgramFiles%\Tool\tool.exe)", REG_EXPAND_SZ);
  const auto entry = listed(name);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->command, R"(%ProgramFiles%\Tool\tool.exe)");
}

TEST_F(RunKeyValues, RefusesNamesThatWouldReachAnotherValue) {
  const std::string name = write("BrivantorTestKept", R"(C:\Tool\kept.exe)");
  const std::string number = write("BrivantorTestNumber", "", REG_DWORD);

  // A NUL would end the name early at the system boundary and so name the value before it.
  EXPECT_FALSE(platform::hide_autostart_entry({}, name + std::string("\0suffix", 7)));
  EXPECT_FALSE(platform::hide_autostart_entry({}, "BrivantorTest\xFF"));
  // The unnamed value is the key's default, not a startup entry.
  EXPECT_FALSE(platform::hide_autostart_entry({}, ""));
  // Only text values are startup entries, so only they are listed and may be removed.
  EXPECT_FALSE(listed(number));
  EXPECT_FALSE(platform::hide_autostart_entry({}, number));

  EXPECT_TRUE(present(name));
  EXPECT_TRUE(present(number));
  EXPECT_FALSE(approval_mark(HKEY_CURRENT_USER, kApprovedRun, name));
}

TEST(AutostartFolders, ListsTheFilesOfAStartupFolderButNotItsSettingsFile) {
  const auto folders = platform::autostart_folders();
  EXPECT_TRUE(folders.user);
  EXPECT_EQ(folders.system.size(), 1u);

  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / fs::u8path("brivantor-startup-caf\xC3\xA9");
  fs::remove_all(folder);
  fs::create_directories(folder / "Subfolder");
  for (const char* name : {"Tool.lnk", "desktop.ini", "Notes \xE6\x97\xA5.url"}) {
    std::ofstream(folder / fs::u8path(name)) << "x";
  }
  const std::string path = platform::utf8_of(folder.wstring());

  std::vector<std::string> names;
  for (const auto& entry : platform::autostart_entries({path, {}})) {
    if (entry.file.starts_with(path)) names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Notes \xE6\x97\xA5", "Tool"}));
  fs::remove_all(folder);
}

TEST(AutostartFolders, AFileWithSpacesShowsWholeAndIsDisabledWhereWindowsLooks) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "brivantor-startup-disable";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string file = "tray caf\xC3\xA9.lnk";
  std::ofstream(folder / fs::u8path(file)) << "x";
  const platform::AutostartFolders folders{platform::utf8_of(folder.wstring()), {}};
  remove_approval(HKEY_CURRENT_USER, kApprovedFolder, file);

  const Answer shown = get_startup_programs(folders);
  ASSERT_TRUE(shown.is_ok());
  const auto row = std::find_if(shown.value().begin(), shown.value().end(),
                                [](const Json& p) { return p["name"] == "tray caf\xC3\xA9"; });
  ASSERT_NE(row, shown.value().end());
  EXPECT_EQ((*row)["path"], file);
  EXPECT_EQ((*row)["enabled"], true);

  EXPECT_TRUE(disable_startup_program(folders, "tray caf\xC3\xA9").is_ok());
  EXPECT_TRUE(fs::exists(folder / fs::u8path(file)));
  EXPECT_EQ(approval_mark(HKEY_CURRENT_USER, kApprovedFolder, file), BYTE{0x03});
  for (const auto& entry : platform::autostart_entries(folders)) {
    if (entry.name == "tray caf\xC3\xA9") {
      EXPECT_FALSE(entry.enabled);
    }
  }
  remove_approval(HKEY_CURRENT_USER, kApprovedFolder, file);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace brivantor

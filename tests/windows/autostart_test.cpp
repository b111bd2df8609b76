#include "platform/autostart.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "commands/optimizer/optimizer.h"
#include "platform/windows/wide_text.h"

namespace brivantor {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kUserRunKey[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Values of the real Run key of this user, under names no program uses, removed again whatever
// the test does.
class RunKeyValues : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0,
                                KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    for (const std::wstring& name : written_) ::RegDeleteValueW(key_, name.c_str());
    ::RegCloseKey(key_);
  }

  std::string write(const std::string& name, const std::string& command, DWORD type = REG_SZ) {
    const std::wstring wide_name = *platform::wide_of(name);
    const std::wstring data = *platform::wide_of(command);
    written_.push_back(wide_name);
    EXPECT_EQ(::RegSetValueExW(key_, wide_name.c_str(), 0, type,
                               reinterpret_cast<const BYTE*>(data.c_str()),
                               static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    return name;
  }

  bool present(const std::string& name) const {
    return ::RegQueryValueExW(key_, platform::wide_of(name)->c_str(), nullptr, nullptr, nullptr,
                              nullptr) == ERROR_SUCCESS;
  }

  static std::optional<platform::AutostartEntry> listed(const std::string& name) {
    for (const auto& entry : platform::autostart_entries({})) {
      if (entry.name == name) return entry;
    }
    return std::nullopt;
  }

  HKEY key_ = nullptr;
  std::vector<std::wstring> written_;
};

TEST_F(RunKeyValues, ListsAValueThenDisablingItRemovesItAndOnlyIt) {
  const std::string name = write("BrivantorTestEntry caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC",
                                 R"("C:\Program Files\Tool\tool.exe" --tray)");
  const std::string neighbour = write("BrivantorTestNeighbour", R"(C:\Tool\other.exe)");

  const auto entry = listed(name);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->command, R"("C:\Program Files\Tool\tool.exe" --tray)");
  EXPECT_EQ(entry->file, kUserRunKey);

  const Answer shown = get_startup_programs({});
  ASSERT_TRUE(shown.is_ok());
  const Json& programs = shown.value();
  const auto row = std::find_if(programs.begin(), programs.end(),
                                [&](const Json& p) { return p["name"] == name; });
  ASSERT_NE(row, programs.end());
  EXPECT_EQ((*row)["path"], R"("C:\Program)");

  const Answer disabled = disable_startup_program({}, name);
  EXPECT_TRUE(disabled.is_ok()) << disabled.error();
  EXPECT_FALSE(present(name));
  EXPECT_FALSE(listed(name));
  EXPECT_TRUE(present(neighbour));

  EXPECT_EQ(disable_startup_program({}, name).error(),
            "Failed to disable startup program: " + name);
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

}  // namespace
}  // namespace brivantor

#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/cleaner/cleaner_rules.h"
#include "core/events.h"
#include "support/recorded_events.h"
#include "support/temp_folder.h"

namespace brivantor::testing {

// A temporary folder whose own path holds no cleanable word and no protected fragment, so that
// only the fixture's names decide what a selection picks (the system's /tmp would select
// everything below it).
class CleaningFixture {
 public:
  CleaningFixture() {
    ScopedEnv place("TMPDIR", parent_folder().string());
    folder_ = std::make_unique<TempFolder>();
    EXPECT_FALSE(cleaning::contains_cleanable_word(folder_->str())) << "fixture " << folder_->str();
  }
  const TempFolder& operator*() const { return *folder_; }
  const TempFolder* operator->() const { return folder_.get(); }

 private:
  // The build tree when its path is free of cleanable words (a checkout under /tmp is not),
  // else the shared-memory folder.
  static std::filesystem::path parent_folder() {
    for (const std::filesystem::path& parent :
         {std::filesystem::current_path() / "cleaning-fixtures",
          std::filesystem::path("/dev/shm/brivantor-cleaning-fixtures")}) {
      std::error_code ec;
      if (cleaning::contains_cleanable_word(parent.string())) continue;
      std::filesystem::create_directories(parent, ec);
      if (!ec) return parent;
    }
    ADD_FAILURE() << "no fixture folder free of cleanable words";
    return std::filesystem::current_path();
  }

  std::unique_ptr<TempFolder> folder_;
};

// Points the three category variables at folders of `home` and keeps the rest of the machine out.
class CategoryEnvironment {
 public:
  explicit CategoryEnvironment(const TempFolder& home)
      : temp_("TEMP", (home.path() / "AppData/Local/Temp").string()),
        roaming_("APPDATA", (home.path() / "AppData/Roaming").string()),
        local_("LOCALAPPDATA", (home.path() / "AppData/Local").string()),
        home_("HOME", home.str()) {}

 private:
  ScopedEnv temp_, roaming_, local_, home_;
};

// Relative path -> contents of every regular file below `root`.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    files[std::filesystem::relative(entry.path(), root).string()] = content.str();
  }
  return files;
}

}  // namespace brivantor::testing

#pragma once

// The cleaner definitions the tests use in place of the program's own: the fixture set of
// tests/cleaner/definitions (linux/*.json and protected.json), copied to a temporary folder with
// some files left out or added, and used as the shipped folder while the object lives. The copy is
// made in the working folder, away from the temp folders the tests point the variables at. No
// program counts as running meanwhile (a browser another test starts must not change what is
// cleaned), unless `running` names some.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "commands/cleaner/cleaner_catalog.h"
#include "commands/cleaner/cleaner_engine.h"

namespace brivantor::testing {

inline std::filesystem::path fixture_definitions() {
  return std::filesystem::path(BRIVANTOR_TEST_SUPPORT) / ".." / "cleaner" / "definitions";
}

class ScopedCleaners {
 public:
  // `left_out`: file names of linux/ not copied ("temporary_files.json"); `added`: relative path
  // and text of files written as well; `with_fixtures` false starts from an empty folder.
  explicit ScopedCleaners(const std::vector<std::string>& left_out = {},
                          const std::vector<std::pair<std::string, std::string>>& added = {},
                          bool with_fixtures = true, std::set<std::string> running = {}) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::current_path() / "scoped-cleaners-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    fs::create_directories(folder_ / "linux");
    if (with_fixtures) {
      fs::copy_file(fixture_definitions() / "protected.json", folder_ / "protected.json");
      for (const auto& entry : fs::directory_iterator(fixture_definitions() / "linux")) {
        const std::string name = entry.path().filename().string();
        bool skip = false;
        for (const std::string& out : left_out) skip = skip || out == name;
        if (!skip) fs::copy_file(entry.path(), folder_ / "linux" / name);
      }
    }
    for (const auto& [relative, text] : added) {
      fs::create_directories((folder_ / relative).parent_path());
      std::ofstream(folder_ / relative, std::ios::binary) << text;
    }
    cleaning::use_shipped_cleaners_folder(folder_.string());
    cleaning::use_running_processes(std::move(running));
  }
  ~ScopedCleaners() {
    cleaning::use_shipped_cleaners_folder(std::nullopt);
    cleaning::use_running_processes(std::nullopt);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  ScopedCleaners(const ScopedCleaners&) = delete;
  ScopedCleaners& operator=(const ScopedCleaners&) = delete;

  std::string folder() const { return folder_.string(); }

 private:
  std::filesystem::path folder_;
};

}  // namespace brivantor::testing

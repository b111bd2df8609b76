#include "commands/allowed/allowed_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "commands/clamav_scanner/clamav_scanner.h"
#include "support/clamav_fixture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

class Allowed : public ::testing::Test {
 protected:
  TempFolder config;
  ScopedEnv config_env{"XDG_CONFIG_HOME", config.str()};
  TempFolder cache;
  ScopedEnv cache_env{"XDG_CACHE_HOME", cache.str()};
  TempFolder files;
};

TEST_F(Allowed, AllowsThatContentOnlyAndForThatDetectionName) {
  const std::string path = files.write("tool.exe", "exact bytes").string();
  ASSERT_TRUE(allow_file(path, "Win.Tool.Hack").has_value());
  EXPECT_TRUE(is_allowed(path, "Win.Tool.Hack"));
  EXPECT_FALSE(is_allowed(path, "Win.Trojan.Other"));
  const std::string copy = files.write("copy.exe", "exact bytes").string();
  EXPECT_TRUE(is_allowed(copy, "Win.Tool.Hack"));  // the content is allowed, wherever it is
  files.write("tool.exe", "exact bytez");
  EXPECT_FALSE(is_allowed(path, "Win.Tool.Hack"));
}

TEST_F(Allowed, ADamagedListAllowsNothingAndRevokingRemovesTheContent) {
  const std::string path = files.write("tool.exe", "bytes").string();
  const auto allowed = allow_file(path, "");
  ASSERT_TRUE(allowed.has_value());
  EXPECT_TRUE(is_allowed(path, "Any.Name"));
  ASSERT_TRUE(revoke_allowed(allowed->sha256).ok());
  EXPECT_FALSE(is_allowed(path, "Any.Name"));
  EXPECT_FALSE(revoke_allowed(allowed->sha256).ok());

  ASSERT_TRUE(allow_file(path, "").has_value());
  std::ofstream(config.path() / "brivantor/allowed.json") << "{\"allowed\":[{\"sha2";
  const AllowedList list = read_allowed_list();
  EXPECT_TRUE(list.files.empty());
  EXPECT_TRUE(list.warning.has_value());
  EXPECT_FALSE(allow_file(path, "").has_value());  // never saved over what it could not read
}

TEST_F(Allowed, AScanReportsAnAllowedFileApartUntilOneByteChanges) {
  testing::SignatureFixture signatures;
  EngineState state;
  testing::load_for_test(state, signatures.database_folder());
  const std::string path = files.write("eicar.com", testing::eicar_text()).string();
  const auto scan = [&] {
    CancelSource cancel;
    testing::RecordingEvents events;
    const Answer answer = clamav_scan_directory(
        state, cancel, SelectionRequest{files.str(), true, 100, false, false}, events, 1);
    EXPECT_TRUE(answer.is_ok());
    return answer.value();
  };
  const Json before = scan();
  ASSERT_EQ(before.size(), 1u);
  ASSERT_TRUE(before[0]["is_infected"].get<bool>());
  ASSERT_TRUE(allow_file(path, before[0]["virus_name"].get<std::string>()).has_value());

  const Json allowed = scan();
  ASSERT_EQ(allowed.size(), 1u);
  EXPECT_FALSE(allowed[0]["is_infected"].get<bool>());
  EXPECT_TRUE(allowed[0]["allowed"].get<bool>());
  EXPECT_EQ(allowed[0]["virus_name"], before[0]["virus_name"]);

  files.write("eicar.com", testing::eicar_text() + " ");
  const Json changed = scan();
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_TRUE(changed[0]["is_infected"].get<bool>());
  EXPECT_FALSE(changed[0].contains("allowed"));
}

}  // namespace
}  // namespace brivantor

#include "commands/clamav_scanner/quarantine_rescan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "commands/quarantine/quarantine_move.h"
#include "commands/quarantine/quarantine_store.h"
#include "support/clamav_fixture.h"
#include "support/temp_folder.h"

namespace brivantor {
namespace {

namespace fs = std::filesystem;
using testing::SignatureFixture;
using testing::TempFolder;

// Two files set aside by the fixture's signatures: one they find by its hash (later found to be a
// false alarm, and the hash signature dropped) and the EICAR test file (found by every set).
class QuarantineSignatureRescan : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = QuarantineStore::open(data.str());
    ASSERT_TRUE(opened) << opened.error();
    store.emplace(std::move(*opened));
    false_alarm = quarantined("report.doc", fixture.hashed_content, "Fixture.Hashed.UNOFFICIAL");
    threat = quarantined("eicar.com", testing::eicar_text(), "Fixture.Eicar.UNOFFICIAL");
    // The corrected set: the fixture's EICAR signature alone.
    fs::copy_file(fixture.database / "fixture.ndb", corrected.path() / "fixture.ndb");
  }

  std::string quarantined(const std::string& name, const std::string& content,
                          const std::string& reason) {
    const auto moved = quarantine_file(*store, home.write(name, content).string(), reason, {});
    EXPECT_TRUE(moved) << moved.error();
    return moved ? moved->id : std::string();
  }

  Json row(const std::string& id) const {
    for (const Json& entry : store->listing()) {
      if (entry["id"] == id) return entry;
    }
    return nullptr;
  }

  SignatureFixture fixture;
  TempFolder data, home, corrected;
  std::optional<QuarantineStore> store;
  std::string false_alarm, threat;
};

TEST_F(QuarantineSignatureRescan, EntriesTheNewSignaturesNoLongerDetectAreMarkedNeverRestored) {
  EngineState before;
  testing::load_for_test(before, fixture.database_folder());
  auto same = rescan_quarantine(before, *store);
  ASSERT_TRUE(same) << same.error();
  EXPECT_EQ(same->scanned, 2u);
  EXPECT_EQ(same->no_longer_detected, 0u);
  EXPECT_EQ(row(false_alarm)["no_longer_detected"], false);

  EngineState after;
  testing::load_for_test(after, corrected.str());
  const auto rescan = rescan_quarantine(after, *store);

  ASSERT_TRUE(rescan) << rescan.error();
  EXPECT_EQ(rescan->scanned, 2u);
  EXPECT_EQ(rescan->no_longer_detected, 1u);
  EXPECT_EQ(row(false_alarm)["no_longer_detected"], true);
  EXPECT_EQ(row(threat)["no_longer_detected"], false);
  EXPECT_FALSE(fs::exists(home.path() / "report.doc"));  // offered, not restored
  EXPECT_TRUE(store->has(false_alarm, EntryPart::Data));

  // Told once: a second rescan with the same signatures marks nothing new.
  EXPECT_EQ(rescan_quarantine(after, *store)->no_longer_detected, 0u);
  // Signatures that find it again take the mark back.
  ASSERT_TRUE(rescan_quarantine(before, *store));
  EXPECT_EQ(row(false_alarm)["no_longer_detected"], false);
}

TEST_F(QuarantineSignatureRescan, WithoutAnEngineNothingIsMarked) {
  EngineState empty;
  const auto rescan = rescan_quarantine(empty, *store);
  ASSERT_FALSE(rescan);
  EXPECT_EQ(rescan.error_code(), ErrorCode::EngineNotReady);
  EXPECT_EQ(row(false_alarm)["no_longer_detected"], false);
  EXPECT_EQ(row(threat)["no_longer_detected"], false);
}

TEST_F(QuarantineSignatureRescan, ADamagedEntryIsLeftAsItWas) {
  // Content that no longer matches its digest is not judged: it is not what was set aside.
  const std::string data_file = entry_file_name(false_alarm, EntryPart::Data);
  ASSERT_TRUE(store->folder().remove(data_file));
  auto replaced = store->folder().create_file(data_file);
  ASSERT_TRUE(replaced);
  ASSERT_TRUE(replaced->write_all("BRVQRNT1 and nothing that decodes"));
  EngineState after;
  testing::load_for_test(after, corrected.str());

  const auto rescan = rescan_quarantine(after, *store);

  ASSERT_TRUE(rescan) << rescan.error();
  EXPECT_EQ(rescan->scanned, 1u);
  EXPECT_EQ(rescan->not_scanned, 1u);
  EXPECT_EQ(row(false_alarm)["no_longer_detected"], false);
}

TEST(QuarantineSignatureRescanNotice, NamesHowManyInBothLanguages) {
  const struct {
    Language language;
    std::uint32_t count;
    const char* summary;
  } cases[] = {
      {Language::English, 1, "1 quarantined file is no longer detected"},
      {Language::English, 3, "3 quarantined files are no longer detected"},
      {Language::French, 1, "1 fichier en quarantaine n'est plus détecté"},
      {Language::French, 3, "3 fichiers en quarantaine ne sont plus détectés"},
  };
  for (const auto& c : cases) {
    const auto notice = no_longer_detected_notice(c.language, c.count);
    EXPECT_EQ(notice.summary, c.summary);
    EXPECT_NE(notice.body.find("brivantor quarantine list"), std::string::npos) << notice.body;
  }
}

}  // namespace
}  // namespace brivantor

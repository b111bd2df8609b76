#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "commands/clamav_scanner/clamav_engine.h"
#include "core/events.h"
#include "core/json.h"
#include "support/temp_folder.h"

namespace brivantor::testing {

// The standard antivirus test file.
std::string eicar_text();

std::string md5_hex(const std::string& content);

// "MD5:SIZE:NAME", the hash signature of `content`.
std::string hash_signature_line(const std::string& content, const std::string& name);

// A signature database folder: a .hdb file with one hash line for `hashed_content`, and a .ndb
// file with a body signature for the EICAR text.
struct SignatureFixture {
  TempFolder root;
  std::filesystem::path database;  // root/database
  std::string hashed_content = "brivantor hashed sample\n";

  SignatureFixture();
  std::string database_folder() const { return database.string(); }
};

// Loads `state` from `folder`, failing the test on error.
void load_for_test(EngineState& state, const std::string& folder);

struct RecordedEvent {
  std::string name;
  Json payload;
};

// Keeps every event; `on_event` may act on them (it runs on the emitting thread).
class RecordingEvents final : public EventSink {
 public:
  std::function<void(const RecordedEvent&)> on_event;
  void send(std::string_view name, const Json& payload) override;
  std::vector<RecordedEvent> events() const;

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};

// Lets root feel file permissions: removes the permission-override capabilities from this
// thread's effective set for the object's lifetime (a no-op for other users).
class PermissionsEnforced {
 public:
  PermissionsEnforced();
  ~PermissionsEnforced();
  PermissionsEnforced(const PermissionsEnforced&) = delete;
  PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

 private:
  unsigned saved_effective_ = 0;
};

}  // namespace brivantor::testing

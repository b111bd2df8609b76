#pragma once

// What the quarantine remembers of one file, and the two JSON forms of it: the stored record
// (exact path bytes and times, so a restore is faithful) and the listing answered to the page.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "core/json.h"

namespace brivantor {

struct QuarantineRecord {
  std::string id;
  std::string original_path;  // raw bytes, which need not be UTF-8
  std::uint64_t size = 0;
  std::uint32_t mode = 0;
  // Whose file it was; absent in records written before owners were kept.
  std::optional<std::uint32_t> owner;
  std::optional<std::uint32_t> group;
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
  std::optional<std::string> sha256;  // absent until the inert copy is complete
  std::optional<std::string> reason;
  std::int64_t quarantined_seconds = 0;
  std::uint32_t quarantined_nanoseconds = 0;
  // The temporary file a restore is writing (full path, raw bytes), recorded before it is made so
  // that a restore killed half-way leaves no plain copy behind once the store is opened again.
  std::optional<std::string> restoring;
  // Newer signatures, scanning the content again, found nothing in it: the person may want it
  // back. Only ever offered; nothing is restored without being asked.
  bool no_longer_detected = false;
};

// Entry ids are random UUIDs; anything else (a path, "..") never names an entry.
bool is_entry_id(std::string_view text);

std::string stored_record_text(const QuarantineRecord& record);
Expected<QuarantineRecord> parse_stored_record(std::string_view text, const std::string& id);

// One row of the listing; a damaged entry has only its id and the error.
Json listing_json(const QuarantineRecord& record);
Json damaged_listing_json(const std::string& id, const std::string& error);

}  // namespace brivantor

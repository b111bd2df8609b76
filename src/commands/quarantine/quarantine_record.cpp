#include "commands/quarantine/quarantine_record.h"

#include <limits>

namespace brivantor {
namespace {

std::string hex_of(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 0xF]);
  }
  return text;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> bytes_of_hex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hex_digit(text[i]);
    const int low = hex_digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

template <typename T>
bool read_number(const Json& object, const char* key, T& value) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return false;
  value = found->get<T>();
  return true;
}

template <typename T>
bool read_optional_number(const Json& object, const char* key, std::optional<T>& value) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return true;
  if (!found->is_number_unsigned() ||
      found->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
    return false;
  value = found->get<T>();
  return true;
}

Json optional_number(const std::optional<std::uint32_t>& number) {
  return number ? Json(*number) : Json(nullptr);
}

bool read_optional_text(const Json& object, const char* key, std::optional<std::string>& value) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return true;
  if (!found->is_string()) return false;
  value = found->get<std::string>();
  return true;
}

}  // namespace

bool is_entry_id(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : hex_digit(text[i]) < 0) return false;
  }
  return true;
}

std::string stored_record_text(const QuarantineRecord& record) {
  const Json stored{
      {"id", record.id},
      {"original_path", escape_path(record.original_path)},
      {"original_path_bytes", hex_of(record.original_path)},
      {"size", record.size},
      {"mode", record.mode},
      {"owner", optional_number(record.owner)},
      {"group", optional_number(record.group)},
      {"modified_seconds", record.modified_seconds},
      {"modified_nanoseconds", record.modified_nanoseconds},
      {"sha256", optional_text(record.sha256)},
      {"reason", optional_text(record.reason)},
      {"quarantined_seconds", record.quarantined_seconds},
      {"quarantined_nanoseconds", record.quarantined_nanoseconds},
      {"restoring_bytes", record.restoring ? Json(hex_of(*record.restoring)) : Json(nullptr)},
      {"no_longer_detected", record.no_longer_detected}};
  return json_text(stored) + "\n";
}

Expected<QuarantineRecord> parse_stored_record(std::string_view text, const std::string& id) {
  const auto failure = [] {
    return Expected<QuarantineRecord>::failure("Enregistrement de quarantaine illisible");
  };
  const Json stored = Json::parse(text, nullptr, false);
  if (!stored.is_object()) return failure();
  QuarantineRecord record;
  record.id = id;
  const auto path = stored.find("original_path_bytes");
  if (path == stored.end() || !path->is_string()) return failure();
  const auto bytes = bytes_of_hex(path->get<std::string>());
  if (!bytes || bytes->empty()) return failure();
  record.original_path = *bytes;
  const bool complete =
      read_number(stored, "size", record.size) && read_number(stored, "mode", record.mode) &&
      read_number(stored, "modified_seconds", record.modified_seconds) &&
      read_number(stored, "modified_nanoseconds", record.modified_nanoseconds) &&
      read_number(stored, "quarantined_seconds", record.quarantined_seconds) &&
      read_number(stored, "quarantined_nanoseconds", record.quarantined_nanoseconds) &&
      read_optional_text(stored, "sha256", record.sha256) &&
      read_optional_text(stored, "reason", record.reason) &&
      read_optional_number(stored, "owner", record.owner) &&
      read_optional_number(stored, "group", record.group);
  std::optional<std::string> restoring;
  if (!read_optional_text(stored, "restoring_bytes", restoring)) return failure();
  // Absent from records written before entries were scanned again.
  if (const auto mark = stored.find("no_longer_detected"); mark != stored.end()) {
    if (!mark->is_boolean()) return failure();
    record.no_longer_detected = mark->get<bool>();
  }
  if (restoring) {
    record.restoring = bytes_of_hex(*restoring);
    if (!record.restoring || record.restoring->empty()) return failure();
  }
  if (!complete || record.modified_nanoseconds > 999'999'999 ||
      record.quarantined_nanoseconds > 999'999'999 || record.mode > 07777) {
    return failure();
  }
  return record;
}

Json listing_json(const QuarantineRecord& record) {
  return Json{
      {"id", record.id},
      {"original_path", escape_path(record.original_path)},
      {"size", record.size},
      {"mode", record.mode},
      {"modified", rfc3339_utc(record.modified_seconds, record.modified_nanoseconds)},
      {"sha256", optional_text(record.sha256)},
      {"reason", optional_text(record.reason)},
      {"quarantined_at", rfc3339_utc(record.quarantined_seconds, record.quarantined_nanoseconds)},
      {"no_longer_detected", record.no_longer_detected},
      {"error", nullptr}};
}

Json damaged_listing_json(const std::string& id, const std::string& error) {
  return Json{{"id", id},          {"original_path", nullptr},  {"size", nullptr},
              {"mode", nullptr},   {"modified", nullptr},       {"sha256", nullptr},
              {"reason", nullptr}, {"quarantined_at", nullptr}, {"no_longer_detected", nullptr},
              {"error", error}};
}

}  // namespace brivantor

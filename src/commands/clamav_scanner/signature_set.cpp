#include "commands/clamav_scanner/signature_set.h"

#include <array>
#include <charconv>
#include <filesystem>

#include "platform/folders.h"
#include "platform/regular_file.h"

namespace fs = std::filesystem;

namespace brivantor {
namespace {

// clang-format off
constexpr std::string_view kSignatureExtensions[] = {
#include "commands/clamav_scanner/signature_types.inc"
};
// clang-format on

constexpr std::string_view kHeaderMagic = "ClamAV-VDB";
constexpr std::int64_t kSecondsPerDay = 86'400;

// The fields of a header, split at ':'; the date text holds no ':' (its time reads "08-00").
std::array<std::string_view, 9> header_fields(std::string_view head, bool& whole) {
  std::array<std::string_view, 9> fields{};
  std::size_t index = 0;
  while (index < fields.size()) {
    const std::size_t end = head.find(':');
    fields[index++] = head.substr(0, end);
    if (end == std::string_view::npos) break;
    head.remove_prefix(end + 1);
  }
  whole = index == fields.size();
  return fields;
}

template <typename Number>
std::optional<Number> whole_number(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<DatabaseHeader> read_header(const std::string& folder, const std::string& name) {
  std::string head;
  const bool read = platform::read_regular_file(folder, name, [&](const char* data, std::size_t n) {
    head.append(data, std::min(n, kDatabaseHeaderSize - head.size()));
    return head.size() < kDatabaseHeaderSize;
  });
  if (!read) return std::nullopt;
  return parse_database_header(head);
}

// The newer of the signed (.cvd) and the updated (.cld) form, as the engine itself loads.
std::optional<DatabaseHeader> newest_database(const std::string& folder, const std::string& base) {
  auto signed_form = read_header(folder, base + ".cvd");
  auto updated_form = read_header(folder, base + ".cld");
  if (!signed_form) return updated_form;
  if (!updated_form) return signed_form;
  return updated_form->version >= signed_form->version ? updated_form : signed_form;
}

Json refused_json(const std::vector<RefusedSet>& refused) {
  Json rows = Json::array();
  for (const auto& passed : refused) {
    rows.push_back(Json{{"origin", std::string(origin_key(passed.origin))},
                        {"folder", escape_path(passed.set.folder)},
                        {"error", utf8_lossy(passed.error)}});
  }
  return rows;
}

}  // namespace

bool is_signature_file_name(const std::string& name) {
  for (const auto extension : kSignatureExtensions) {
    if (name.size() > extension.size() && name.ends_with(extension)) return true;
  }
  return false;
}

std::optional<DatabaseHeader> parse_database_header(std::string_view head) {
  if (head.size() != kDatabaseHeaderSize) return std::nullopt;
  // The header is padded with spaces (and sometimes ends in a line feed).
  const std::size_t last = head.find_last_not_of(" \n");
  if (last == std::string_view::npos) return std::nullopt;
  head = head.substr(0, last + 1);
  bool whole = false;
  const auto fields = header_fields(head, whole);
  if (!whole || fields[0] != kHeaderMagic) return std::nullopt;
  const auto version = whole_number<std::uint32_t>(fields[2]);
  const auto built_at = whole_number<std::int64_t>(fields[8]);
  if (!version || !built_at || *built_at < 0) return std::nullopt;
  return DatabaseHeader{*version, *built_at};
}

SignatureSet read_signature_set(const std::string& folder) {
  SignatureSet set;
  set.folder = folder;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return set;
  set.listable = true;
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!is_signature_file_name(name)) continue;
    std::error_code kind_error;
    if (it->symlink_status(kind_error).type() == fs::file_type::regular) ++set.signature_files;
  }
  if (ec) set.listable = false;
  set.main = newest_database(folder, "main");
  set.daily = newest_database(folder, "daily");
  return set;
}

SignatureOrigin choose_signature_origin(const SignatureSet& system, const SignatureSet& user) {
  if (!system.complete()) return SignatureOrigin::User;
  if (!user.daily) return SignatureOrigin::System;
  return system.daily->version >= user.daily->version ? SignatureOrigin::System
                                                      : SignatureOrigin::User;
}

std::string system_signature_folder() {
  bool invalid = false;
  if (auto named = platform::environment_folder("BRIVANTOR_SYSTEM_SIGNATURES", invalid)) {
    return *named;
  }
  return platform::system_signature_folder();
}

SignatureChoice choose_signature_folder(const std::string& system_folder,
                                        const std::string& user_folder) {
  SignatureSet system = read_signature_set(system_folder);
  SignatureSet user = read_signature_set(user_folder);
  const SignatureOrigin origin = choose_signature_origin(system, user);
  return {origin, origin == SignatureOrigin::System ? std::move(system) : std::move(user)};
}

std::optional<std::int64_t> signature_age_days(const SignatureSet& set, std::int64_t now_seconds) {
  if (!set.daily) return std::nullopt;
  if (now_seconds <= set.daily->built_at) return 0;
  return (now_seconds - set.daily->built_at) / kSecondsPerDay;
}

std::string_view origin_key(SignatureOrigin origin) {
  switch (origin) {
    case SignatureOrigin::System:
      return "system";
    case SignatureOrigin::Packaged:
      return "packaged";
    case SignatureOrigin::User:
      break;
  }
  return "user";
}

Json signature_set_json(const SignatureChoice& choice, std::int64_t now_seconds) {
  const SignatureSet& set = choice.set;
  const auto age = signature_age_days(set, now_seconds);
  return Json{
      {"folder", escape_path(set.folder)},
      {"origin", std::string(origin_key(choice.origin))},
      {"version", set.daily ? Json(set.daily->version) : Json(nullptr)},
      {"built_at", set.daily ? Json(rfc3339_utc(set.daily->built_at, 0)) : Json(nullptr)},
      {"age_days", age ? Json(*age) : Json(nullptr)},
      {"stale", age.has_value() && *age > kStaleAfterDays},
      {"test_only", set.test_only()},
      {"complete", set.complete()},
      {"refused", refused_json(choice.refused)},
  };
}

}  // namespace brivantor

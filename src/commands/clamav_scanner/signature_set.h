#pragma once

// Which signature folder the engine loads: the system's, kept fresh by the system's own updater,
// when it holds a complete set at least as new as the user's copy; else the user's own folder.
// The system's set is used where it lies and never copied.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace brivantor {

// Signatures older than this many days are shown as a warning.
constexpr std::int64_t kStaleAfterDays = 7;

// The first line of an official database file (main/daily, .cvd or .cld), padded to 512 bytes:
// "ClamAV-VDB:<date text>:<version>:<signatures>:<level>:<md5>:<signature>:<builder>:<time>".
constexpr std::size_t kDatabaseHeaderSize = 512;

struct DatabaseHeader {
  std::uint32_t version = 0;
  std::int64_t built_at = 0;  // seconds since the epoch
};

// The header's version and build time, or nothing when `head` is not such a header.
std::optional<DatabaseHeader> parse_database_header(std::string_view head);

// True for the file names of ClamAV signature databases (signed and custom).
bool is_signature_file_name(const std::string& name);

// What a signature folder holds, read from its listing and the official databases' headers.
struct SignatureSet {
  std::string folder;
  bool listable = false;
  std::optional<DatabaseHeader> main;   // the newer of main.cvd and main.cld
  std::optional<DatabaseHeader> daily;  // the newer of daily.cvd and daily.cld
  std::uint32_t signature_files = 0;    // files the engine would load

  // Both official databases that a real set is made of, each with a readable header.
  bool complete() const { return main.has_value() && daily.has_value(); }
  // Signatures, but none of the official ones: the small test set packaged with the program (or
  // other custom files), which cannot find real threats.
  bool test_only() const { return signature_files > 0 && !main && !daily; }
};

SignatureSet read_signature_set(const std::string& folder);

// The packaged set is loaded where it lies only when neither of the other two loads.
enum class SignatureOrigin { System, User, Packaged };

// The system's set when it is complete and its daily database is at least as new as the user's
// (a user's copy without one counts as older than any); else the user's.
SignatureOrigin choose_signature_origin(const SignatureSet& system, const SignatureSet& user);

// A set passed over because the engine could not load it, whatever its headers claim.
struct RefusedSet {
  SignatureOrigin origin = SignatureOrigin::System;
  SignatureSet set;
  std::string error;  // the loader's words
};

struct SignatureChoice {
  SignatureOrigin origin = SignatureOrigin::User;
  SignatureSet set;  // the chosen folder's
  // The sets tried before this one, in order, that did not load.
  std::vector<RefusedSet> refused = {};
};

// `BRIVANTOR_SYSTEM_SIGNATURES` when set, else the system updater's folder.
std::string system_signature_folder();

SignatureChoice choose_signature_folder(const std::string& system_folder,
                                        const std::string& user_folder);

// Whole days since the set's daily database was built (0 for a date in the future); nothing for
// a set without one.
std::optional<std::int64_t> signature_age_days(const SignatureSet& set, std::int64_t now_seconds);

// The set in use, for the screens: `folder`, `origin` ("system", "user" or "packaged"), `version`
// and `built_at` of the daily database (null without one), `age_days`, `stale` (older than 7
// days), `test_only`, `complete`, and `refused`: the sets passed over because they did not load,
// each with its `origin`, `folder` and `error`.
Json signature_set_json(const SignatureChoice& choice, std::int64_t now_seconds);

std::string_view origin_key(SignatureOrigin origin);

}  // namespace brivantor

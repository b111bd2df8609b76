#pragma once

// Allowed detections: content the person vouched for, by its SHA-256, its size and the name of
// the detection they saw. A later scan reports such a file as allowed (never infected, never
// quarantined); any change of its content makes it a detection again. Anything that acts on a
// detection asks is_allowed() first.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"
#include "core/json.h"

namespace brivantor {

inline constexpr std::size_t kMostAllowedFiles = 10000;

struct AllowedFile {
  std::string sha256;  // lower-case hex
  std::uint64_t size = 0;
  std::string name;        // the detection's name; empty: any detection of this content
  std::string path;        // where it was when allowed, as answers write paths (shown only)
  std::string allowed_at;  // RFC 3339
};

Json to_json(const AllowedFile& file);

struct AllowedList {
  std::vector<AllowedFile> files;
  std::optional<std::string> warning;  // the file could not be obeyed; nothing is allowed
};

// $XDG_CONFIG_HOME/brivantor/allowed.json, beside the keep list.
std::optional<std::string> allowed_list_file();

// A damaged file, or one that someone else owns or may write, allows nothing (a detection
// reported once too often beats a threat let through) and `warning` says so.
AllowedList read_allowed_list();
Status save_allowed_list(const std::vector<AllowedFile>& files);

// The content's fingerprint: SHA-256 and size of the regular file at `path` (the system's own
// bytes; links on the way are followed, since the file is named).
Expected<AllowedFile> fingerprint_file(const std::string& path);

// Whether the list allows a detection named `name` of content with this fingerprint.
bool allows(const AllowedList& list, const AllowedFile& fingerprint, std::string_view name);

// Whether the detection `name` of the file at `path` is allowed: its present content is read.
bool is_allowed(const AllowedList& list, const std::string& path, std::string_view name);
bool is_allowed(const std::string& path, std::string_view name);

// Allows the present content of the file at `path` for the detection `name` (empty: any) and
// answers the entry; an entry for the same content and name is replaced.
Expected<AllowedFile> allow_file(const std::string& path, const std::string& name);
// Adds an entry whose fingerprint is already known (a quarantined file being restored).
Status allow_fingerprint(AllowedFile file);
// Removes every entry of the content; fails when none was there.
Status revoke_allowed(const std::string& sha256);

}  // namespace brivantor

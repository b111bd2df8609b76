#include "platform/linux/trash_info.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace brivantor::platform::linux_side {
namespace {

bool kept_as_is(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~' ||
         byte == '/';
}

// Room for ".trashinfo" and a numeric suffix within the usual 255-byte name limit.
constexpr std::size_t kMaxTrashNameBytes = 200;
constexpr int kCountedTries = 10;
constexpr int kTriesPerLength = 4;

}  // namespace

std::string trash_name(const std::string& name, int attempt, std::uint64_t random) {
  std::string base = name.substr(0, kMaxTrashNameBytes);
  if (attempt == 0) return base;
  if (attempt < kCountedTries) return base + "." + std::to_string(attempt + 1);
  const int digits = 2 + (attempt - kCountedTries) / kTriesPerLength;
  std::uint64_t lowest = 1;
  for (int d = 1; d < digits && lowest <= UINT64_MAX / 10 / 10; ++d) lowest *= 10;
  return base + "." + std::to_string(lowest + random % (lowest * 9));
}

std::string percent_encoded_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size());
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (kept_as_is(byte)) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 0x0F]);
    }
  }
  return encoded;
}

std::string local_date_time(std::int64_t seconds) {
  const time_t when = static_cast<time_t>(seconds);
  struct tm local {};
  if (localtime_r(&when, &local) == nullptr) return "1970-01-01T00:00:00";
  std::array<char, 80> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text.data();
}

std::string trash_info_text(std::string_view original_path, std::int64_t deleted_seconds) {
  return "[Trash Info]\nPath=" + percent_encoded_path(original_path) +
         "\nDeletionDate=" + local_date_time(deleted_seconds) + "\n";
}

std::vector<std::string> mount_points_of(std::string_view mountinfo) {
  std::vector<std::string> points;
  std::size_t start = 0;
  while (start < mountinfo.size()) {
    auto end = mountinfo.find('\n', start);
    if (end == std::string_view::npos) end = mountinfo.size();
    const std::string_view line = mountinfo.substr(start, end - start);
    start = end + 1;
    // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT ...: the fifth field.
    std::string_view field;
    std::size_t field_start = 0;
    for (int number = 0; number < 5 && field_start <= line.size(); ++number) {
      auto space = line.find(' ', field_start);
      if (space == std::string_view::npos) space = line.size();
      field = number == 4 ? line.substr(field_start, space - field_start) : std::string_view{};
      field_start = space + 1;
    }
    if (field.empty() || field.front() != '/') continue;
    std::string point;
    for (std::size_t at = 0; at < field.size(); ++at) {
      if (field[at] == '\\' && at + 3 < field.size() && field[at + 1] >= '0' &&
          field[at + 1] <= '3' && field[at + 2] >= '0' && field[at + 2] <= '7' &&
          field[at + 3] >= '0' && field[at + 3] <= '7') {
        point += static_cast<char>((field[at + 1] - '0') * 64 + (field[at + 2] - '0') * 8 +
                                   (field[at + 3] - '0'));
        at += 3;
      } else {
        point += field[at];
      }
    }
    if (std::find(points.begin(), points.end(), point) == points.end()) points.push_back(point);
  }
  return points;
}

}  // namespace brivantor::platform::linux_side

#include "commands/virus_scanner/cloud_scan_rules.h"

#include <algorithm>
#include <charconv>

#include "platform/unicode_text.h"

namespace brivantor::cloud_scan {
namespace {

std::string_view last_name(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  const auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "." || name == ".." || name == "/") return {};
  return name;
}

bool is_ipv4_loopback(std::string_view host) {
  int parts = 0;
  int first = -1;
  while (true) {
    const auto dot = host.find('.');
    const std::string_view part = host.substr(0, dot);
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc{} || end != part.data() + part.size() || value > 255) return false;
    if (first < 0) first = value;
    ++parts;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  return parts == 4 && first == 127;
}

}  // namespace

bool is_known_false_positive(std::string_view path) {
  const std::string lower_path = lower_lossy(path);
  for (std::string_view location : kDeveloperLocations) {
    if (lower_path.find(*lower_utf8(location)) == std::string::npos) continue;
    if (std::any_of(kSourceExtensions.begin(), kSourceExtensions.end(),
                    [&](std::string_view extension) { return path.ends_with(extension); })) {
      return true;
    }
    break;
  }
  const auto name = lower_utf8(last_name(path));
  if (!name) return false;
  return std::find(kShellNames.begin(), kShellNames.end(), *name) != kShellNames.end();
}

std::string upload_file_name(std::string_view path) {
  const std::string_view name = last_name(path);
  if (name.empty() || !lower_utf8(name)) return "file";
  return std::string(name);
}

std::string part_disposition(std::string_view file_name) {
  std::string header = R"(Content-Disposition: form-data; name="file"; filename=")";
  for (const char c : file_name) {
    if (c == '"') {
      header += "%22";
    } else if (c == '\r') {
      header += "%0D";
    } else if (c == '\n') {
      header += "%0A";
    } else {
      header += c;
    }
  }
  return header + '"';
}

std::string masked_key(std::string_view key) {
  // Consoles end up in logs: a short key would be given away by its last characters.
  if (character_count(key) < 16) return "...";
  return "..." + std::string(last_characters(key, 4));
}

bool is_loopback_host(std::string_view host) {
  const auto lower = lower_utf8(host);
  if (!lower) return false;
  return *lower == "localhost" || *lower == "[::1]" || *lower == "::1" || is_ipv4_loopback(*lower);
}

Expected<std::string> scan_endpoint(std::string_view base_address) {
  std::string_view base = base_address;
  while (base.ends_with('/')) base.remove_suffix(1);
  const auto scheme_end = base.find("://");
  if (scheme_end == std::string_view::npos) {
    return Expected<std::string>::failure("the service address has no scheme");
  }
  const auto scheme = lower_utf8(base.substr(0, scheme_end));
  std::string_view authority = base.substr(scheme_end + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos || authority.empty()) {
    return Expected<std::string>::failure("the service address names no plain host");
  }
  if (scheme != "https") {
    // The key travels in a header: in the clear it may only stay on this machine.
    std::string_view host = authority;
    if (host.starts_with('[')) {
      host = host.substr(0, host.find(']') + 1);
    } else {
      host = host.substr(0, host.find(':'));
    }
    if (scheme != "http" || !is_loopback_host(host)) {
      return Expected<std::string>::failure(
          "the service address must use https (plain http only to this machine's loopback)");
    }
  }
  return std::string(base) + std::string(kScanPath);
}

std::string describe_viruses(const std::optional<std::vector<std::string>>& viruses) {
  if (!viruses) return "None";
  std::string text = "Some([";
  for (std::size_t i = 0; i < viruses->size(); ++i) {
    if (i > 0) text += ", ";
    text += json_text(Json((*viruses)[i]));
  }
  return text + "])";
}

MalwareScanReport false_positive_report(const std::string& path, std::uint64_t file_size) {
  return {path, true, "none", "safe", "✅ File is safe (system file)", file_size};
}

MalwareScanReport verdict_report(const std::string& path, std::uint64_t file_size,
                                 const VirusScanResult& result) {
  if (result.clean_result) {
    return {path, true, "none", "safe", "✅ File is clean - No viruses detected", file_size};
  }
  std::string reason = "⚠️ Virus detected: ";
  if (result.found_viruses) {
    for (std::size_t i = 0; i < result.found_viruses->size(); ++i) {
      if (i > 0) reason += ", ";
      reason += (*result.found_viruses)[i];
    }
  }
  return {path, false, "virus", "critical", std::move(reason), file_size};
}

Json to_json(const MalwareScanReport& report) {
  return Json{{"path", report.path},
              {"is_clean", report.is_clean},
              {"threat_type", report.threat_type},
              {"threat_level", report.threat_level},
              {"reason", report.reason},
              {"file_size", report.file_size}};
}

}  // namespace brivantor::cloud_scan

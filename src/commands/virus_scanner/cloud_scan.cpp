#include <cstdlib>

#include "commands/virus_scanner/virus_scanner.h"
#include "core/console.h"
#include "platform/http_upload.h"
#include "platform/named_file.h"
#include "platform/unicode_text.h"

namespace brivantor {
namespace {

using cloud_scan::VirusScanResult;
using ScanResult = Expected<VirusScanResult>;

ScanResult fail_with(std::string_view line_prefix, const std::string& error) {
  console::error("❌ [VIRUS_SCANNER] " + std::string(line_prefix) + error);
  return ScanResult::failure(std::string(line_prefix) + error);
}

std::optional<std::string> api_key() {
  const char* value = std::getenv("CLOUDMERSIVE_API_KEY");
  if (value == nullptr || !lower_utf8(value)) return std::nullopt;
  return std::string(value);
}

std::string base_address() {
  const char* value = std::getenv("CLOUDMERSIVE_BASE_URL");
  if (value == nullptr || value[0] == '\0') return std::string(cloud_scan::kDefaultBaseAddress);
  return value;
}

}  // namespace

ScanResult cloud_scan_file(const std::string& path) {
  console::info("🔍 [VIRUS_SCANNER] Starting Cloudmersive API scan for: " + path);
  const auto key = api_key();
  if (!key) {
    console::error("❌ [VIRUS_SCANNER] CLOUDMERSIVE_API_KEY environment variable not set");
    return ScanResult::failure("CLOUDMERSIVE_API_KEY environment variable not set");
  }
  console::info("✓ [VIRUS_SCANNER] API Key loaded: " + cloud_scan::masked_key(*key));
  if (!platform::named_file_exists(path)) return fail_with("File not found: ", path);
  console::info("✓ [VIRUS_SCANNER] File exists: " + path);

  std::string open_error;
  auto file = platform::NamedFile::open(path, open_error);
  if (!file) return fail_with("Failed to read file: ", open_error);
  console::info("✓ [VIRUS_SCANNER] File read successfully: " + std::to_string(file->size()) +
                " bytes");

  const auto endpoint = cloud_scan::scan_endpoint(base_address());
  const std::string file_name = cloud_scan::upload_file_name(path);
  const platform::UploadRequest request{endpoint ? *endpoint : base_address(), *key,
                                        cloud_scan::part_disposition(file_name)};
  console::info("📤 [VIRUS_SCANNER] Sending request to Cloudmersive API...");
  console::info("   Endpoint: " + request.endpoint);
  console::info("   File: " + file_name);
  // A refused address fails before the key leaves the program.
  if (!endpoint) return fail_with("API request failed: ", endpoint.error());
  const auto reply = platform::upload_file(request, *file);
  if (!reply) return fail_with("API request failed: ", reply.error());

  console::info("📥 [VIRUS_SCANNER] API Response Status: " + reply->status);
  if (reply->body_error) return fail_with("Failed to parse API response: ", *reply->body_error);
  if (!reply->body_complete) return fail_with("Failed to parse API response: ", "answer too large");
  auto result = cloud_scan::parse_scan_result(reply->body);
  if (!result) return fail_with("Failed to parse API response: ", result.error());
  console::info("✓ [VIRUS_SCANNER] Scan Result: clean=" +
                std::string(result->clean_result ? "true" : "false") +
                ", viruses=" + cloud_scan::describe_viruses(result->found_viruses));
  return result;
}

Expected<cloud_scan::MalwareScanReport> generate_scan_report(const std::string& path) {
  using Report = Expected<cloud_scan::MalwareScanReport>;
  console::info("");
  console::info("📋 [VIRUS_REPORT] Starting scan report for: " + path);
  const platform::NamedFileSize metadata = platform::named_file_size(path);
  if (!metadata.size) return Report::failure("Failed to get file metadata: " + metadata.error);
  console::info("📊 [VIRUS_REPORT] File size: " + std::to_string(*metadata.size) + " bytes");
  if (cloud_scan::is_known_false_positive(path)) {
    console::info("⚠️  [VIRUS_REPORT] File is a known false positive (system file)");
    return cloud_scan::false_positive_report(path, *metadata.size);
  }
  console::info("🌐 [VIRUS_REPORT] Calling Cloudmersive API...");
  const auto result = cloud_scan_file(path);
  if (!result) return Report::failure(result.error());
  return cloud_scan::verdict_report(path, *metadata.size, *result);
}

Answer scan_file_with_cloudmersive(const std::string& path) {
  auto report = generate_scan_report(path);
  if (!report) return Answer::fail(report);
  return Answer::ok(cloud_scan::to_json(*report));
}

}  // namespace brivantor

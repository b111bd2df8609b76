#pragma once

// The cloud scan of one file by the Cloudmersive virus-scanning service. The key comes from
// CLOUDMERSIVE_API_KEY, the service's base address from CLOUDMERSIVE_BASE_URL when it is set.

#include <string>

#include "commands/virus_scanner/cloud_scan_rules.h"
#include "core/answer.h"
#include "core/expected.h"

namespace brivantor {

// The MalwareScanReport of `path`, or the error text.
Answer scan_file_with_cloudmersive(const std::string& path);

// The outer steps: metadata, the known false positives, the verdict.
Expected<cloud_scan::MalwareScanReport> generate_scan_report(const std::string& path);

// The inner steps: key, file, request, answer.
Expected<cloud_scan::VirusScanResult> cloud_scan_file(const std::string& path);

}  // namespace brivantor

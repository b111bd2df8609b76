#pragma once

// The pure side of the cloud scan: which files are declared safe without an upload, how the
// service's answer is read and turned into a verdict, and which service addresses are allowed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"
#include "core/json.h"

namespace brivantor::cloud_scan {

// Developer tool trees, tested in this order (plain substrings of the lower-case path).
inline constexpr std::array<std::string_view, 16> kDeveloperLocations{".trae/extensions",
                                                                      ".vscode/extensions",
                                                                      "node_modules",
                                                                      ".cargo",
                                                                      ".npm",
                                                                      ".gem",
                                                                      ".m2",
                                                                      ".gradle",
                                                                      "Library/Application Support",
                                                                      "AppData/Local/Programs",
                                                                      "Program Files",
                                                                      "/usr/local",
                                                                      "/opt",
                                                                      "typeshed",
                                                                      "site-packages",
                                                                      "dist-packages"};

// Compared with the end of the path as written.
inline constexpr std::array<std::string_view, 9> kSourceExtensions{
    ".pyi", ".py", ".js", ".ts", ".json", ".md", ".txt", ".yml", ".yaml"};

inline constexpr std::array<std::string_view, 5> kShellNames{"cmd.pyi", "cmd.py", "powershell.pyi",
                                                             "bash", "sh"};

inline constexpr std::string_view kDefaultBaseAddress = "https://api.cloudmersive.com";
inline constexpr std::string_view kScanPath = "/virus/scan/file";

// True for files of developer tooling and shell names, which the service is known to flag.
bool is_known_false_positive(std::string_view path);

// The name sent with the upload: the path's last name, or "file" when it has none that is text.
std::string upload_file_name(std::string_view path);

// The part's Content-Disposition header for a file name, escaped as browsers do (a quote, CR and
// LF percent-encoded) so that no name can end the header or add one.
std::string part_disposition(std::string_view file_name);

// What the "API Key loaded" line may show of the key: never more than its last four characters.
std::string masked_key(std::string_view key);

// The scan address for a service base address, refused (with the reason) for anything but HTTPS
// or plain HTTP to this machine's loopback.
Expected<std::string> scan_endpoint(std::string_view base_address);

// A host name or address of this machine's loopback: 127.0.0.0/8, localhost or ::1.
bool is_loopback_host(std::string_view host);

struct VirusScanResult {
  bool clean_result = false;
  std::optional<std::vector<std::string>> found_viruses;
  std::optional<std::string> file_name;
  std::optional<std::int64_t> file_size;
};

// Reads the service's answer; the reason when it is no scan result (a missing verdict, a value of
// another type, a field given twice).
Expected<VirusScanResult> parse_scan_result(std::string_view body);

// How the "Scan Result" line shows the names: None, or Some(["A", "B"]).
std::string describe_viruses(const std::optional<std::vector<std::string>>& viruses);

struct MalwareScanReport {
  std::string path;
  bool is_clean = true;
  std::string_view threat_type;
  std::string_view threat_level;
  std::string reason;
  std::uint64_t file_size = 0;
};

MalwareScanReport false_positive_report(const std::string& path, std::uint64_t file_size);
MalwareScanReport verdict_report(const std::string& path, std::uint64_t file_size,
                                 const VirusScanResult& result);
Json to_json(const MalwareScanReport& report);

}  // namespace brivantor::cloud_scan

#include "commands/clamav_scanner/detection_kind.h"

#include <array>

#include "platform/installed_packages.h"

namespace brivantor {
namespace {

// Current releases name every heuristic finding "Heuristics.…" (Heuristics.Encrypted.Zip,
// Heuristics.Broken.Executable, Heuristics.OLE2.ContainsMacros); older ones used the bare names.
constexpr std::array<std::string_view, 3> kDoubtfulPrefixes = {"Heuristics.", "Broken.Executable",
                                                               "Encrypted."};

}  // namespace

bool is_doubtful_detection(std::string_view threat) {
  for (const auto prefix : kDoubtfulPrefixes) {
    if (threat.starts_with(prefix)) return true;
  }
  return false;
}

void mark_owning_packages(std::vector<ClamScanResult>& records) {
  std::vector<platform::PackagedQuery> queries;
  std::vector<ClamScanResult*> asked;
  for (auto& record : records) {
    if (!record.is_infected || !record.scanned) continue;
    queries.push_back({unescape_path(record.path), record.scanned->identity});
    asked.push_back(&record);
  }
  const auto owners = platform::owning_packages(queries);
  for (std::size_t i = 0; i < asked.size(); ++i) asked[i]->package = owners[i];
}

}  // namespace brivantor

#pragma once

// Every event the core sends, by name. The page listens through its own table of the same names
// (ui/src/frame/events.js, keyed as here); a test keeps the two tables equal, so a renamed event
// cannot leave a screen waiting for a name nobody sends.

#include <array>
#include <string_view>

namespace brivantor::events {

inline constexpr std::string_view kScanProgress = "scan-progress";
inline constexpr std::string_view kCleanScanProgress = "clean-scan-progress";
inline constexpr std::string_view kJunkScanProgress = "junk-scan-progress";
inline constexpr std::string_view kMalwareScanProgress = "malware-scan-progress";
inline constexpr std::string_view kDiskAnalysisProgress = "disk-analysis-progress";
inline constexpr std::string_view kDiskMapProgress = "disk-map-progress";
inline constexpr std::string_view kDuplicatesProgress = "duplicates-progress";
inline constexpr std::string_view kClamavScanProgress = "clamav-scan-progress";
inline constexpr std::string_view kClamavScanCancelled = "clamav-scan-cancelled";
inline constexpr std::string_view kClamavScanSummary = "clamav-scan-summary";
inline constexpr std::string_view kSignatureUpdateOutput = "signature-update-output";

struct EventName {
  std::string_view page_key;  // the key of the page's table
  std::string_view name;
};

inline constexpr std::array kEventNames{
    EventName{"scanProgress", kScanProgress},
    EventName{"cleanScanProgress", kCleanScanProgress},
    EventName{"junkScanProgress", kJunkScanProgress},
    EventName{"malwareScanProgress", kMalwareScanProgress},
    EventName{"diskAnalysisProgress", kDiskAnalysisProgress},
    EventName{"diskMapProgress", kDiskMapProgress},
    EventName{"duplicatesProgress", kDuplicatesProgress},
    EventName{"clamavScanProgress", kClamavScanProgress},
    EventName{"clamavScanCancelled", kClamavScanCancelled},
    EventName{"clamavScanSummary", kClamavScanSummary},
    EventName{"signatureUpdateOutput", kSignatureUpdateOutput},
};

}  // namespace brivantor::events

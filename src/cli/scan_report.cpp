#include "cli/scan_report.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "cli/messages.h"
#include "cli/people_output.h"
#include "cli/text_table.h"

namespace brivantor::cli {
namespace {

std::string text_of(const Json& value) { return value.is_string() ? value.get<std::string>() : ""; }

}  // namespace

std::string progress_line(const Json& progress, std::size_t width) {
  const double percentage =
      field(progress, "percentage").is_number() ? field(progress, "percentage").get<double>() : 0;
  char head[96];
  std::snprintf(head, sizeof head, "%llu/%llu %3.0f%% ",
                static_cast<unsigned long long>(count_in(field(progress, "files_scanned"))),
                static_cast<unsigned long long>(count_in(field(progress, "files_total"))),
                std::isfinite(percentage) ? percentage : 0.0);
  const std::string start = head;
  if (start.size() >= width) return start.substr(0, width);
  return start +
         cut_left(printable(text_of(field(progress, "current_file"))), width - start.size());
}

std::vector<RecordLine> record_lines(const Json& record, ScanTally& tally) {
  const std::string path = printable(text_of(field(record, "path")));
  if (field(record, "error").is_string()) {
    const std::string error = row_failure_text(record);
    // A file above the engine's size limit was passed over on purpose; it did not fail.
    if (field(record, "error_code") == error_code_name(ErrorCode::TooLarge)) {
      ++tally.skipped;
      return {{path + ": " + printable(error) + " SKIPPED", true}};
    }
    ++tally.errors;
    return {{path + ": " + printable(error) + " ERROR", true}};
  }
  if (field(record, "is_infected").is_boolean() && field(record, "is_infected").get<bool>()) {
    ++tally.infected;
    const std::string name = field(record, "virus_name").is_string()
                                 ? field(record, "virus_name").get<std::string>()
                                 : "Unknown";
    std::vector<RecordLine> lines{{path + ": " + printable(name) + " FOUND", false}};
    // The machine-read line stays as it is; what makes it doubtful follows on a line of its own.
    if (field(record, "package").is_string()) {
      lines.push_back(
          {message("scan.packaged", {path, printable(text_of(field(record, "package")))}), false});
    } else if (field(record, "doubtful") == true) {
      lines.push_back({message("scan.doubtful", {path}), false});
    }
    return lines;
  }
  // Content the person allowed: said, and never counted as found.
  if (field(record, "allowed").is_boolean() && field(record, "allowed").get<bool>()) {
    return {{path + ": " + printable(text_of(field(record, "virus_name"))) + " ALLOWED", false}};
  }
  return {};
}

std::vector<std::string> summary_lines(const ScanSummary& summary) {
  char time[96];
  const auto whole = static_cast<long long>(summary.seconds);
  std::snprintf(time, sizeof time, "Time: %.3f sec (%lld m %lld s)", summary.seconds, whole / 60,
                whole % 60);
  std::vector<std::string> lines;
  if (summary.cancelled) lines.emplace_back("Scan cancelled.");
  lines.insert(lines.end(), {"----------- SCAN SUMMARY -----------",
                             "Known viruses: " + std::to_string(summary.signatures),
                             "Engine version: " + printable(summary.engine_version)});
  lines.insert(lines.end(), summary.signature_set.begin(), summary.signature_set.end());
  lines.insert(lines.end(), {"Scanned files: " + std::to_string(summary.tally.scanned()),
                             "Infected files: " + std::to_string(summary.tally.infected),
                             "Total errors: " + std::to_string(summary.tally.errors)});
  if (summary.tally.skipped > 0) {
    lines.push_back("Skipped (too large): " + std::to_string(summary.tally.skipped));
  }
  if (summary.unreadable > 0) {
    lines.push_back("Not read (unreadable): " + std::to_string(summary.unreadable));
  }
  if (summary.folders_too_deep > 0) {
    lines.push_back("Folders not entered (too deep): " + std::to_string(summary.folders_too_deep));
  }
  lines.emplace_back(time);
  return lines;
}

std::string grouped_count(std::uint64_t count, Language language) {
  const std::string digits = std::to_string(count);
  const char separator = language == Language::French ? ' ' : ',';
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
    grouped += digits[i];
  }
  return grouped;
}

int scan_exit_code(const ScanTally& tally, bool cancelled, bool stopped_at_bound) {
  if (tally.infected > 0) return 1;
  if (cancelled) return 130;
  return tally.errors > 0 || stopped_at_bound ? 2 : 0;
}

}  // namespace brivantor::cli

#include "commands/history/call_records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/event_names.h"
#include "platform/folder_listing.h"

namespace brivantor {
namespace {

// Detections and errors kept in one record; a scan of a whole disk with thousands of unreadable
// files would otherwise write a line of megabytes.
constexpr std::size_t kMostListed = 1000;

template <typename T>
void push_bounded(std::vector<T>& list, T item) {
  if (list.size() < kMostListed) list.push_back(std::move(item));
}

const Json& at(const Json& value, const char* key) {
  static const Json kNull;
  if (!value.is_object()) return kNull;
  const auto found = value.find(key);
  return found == value.end() ? kNull : *found;
}

std::string text(const Json& value) { return value.is_string() ? value.get<std::string>() : ""; }
std::uint64_t count(const Json& value) {
  return value.is_number_unsigned() ? value.get<std::uint64_t>() : 0;
}
std::uint64_t length(const Json& value) { return value.is_array() ? value.size() : 0; }

void add_signature_results(const Json& results, HistoryRecord& record) {
  if (!results.is_array()) return;
  for (const Json& result : results) {
    if (at(result, "is_infected").is_boolean() && at(result, "is_infected").get<bool>()) {
      push_bounded(record.detections, {text(at(result, "virus_name")), text(at(result, "path"))});
    } else if (at(result, "allowed").is_boolean() && at(result, "allowed").get<bool>()) {
      push_bounded(record.actions, {"allowed", text(at(result, "path")), "not counted",
                                    text(at(result, "virus_name"))});
    } else if (at(result, "error").is_string()) {
      push_bounded(record.errors, text(at(result, "path")) + ": " + text(at(result, "error")));
    }
  }
}

// Each path asked for in order, failed where the command's own list of failures (in the same
// order) names it, done otherwise: never guessed from what is on the disk afterwards.
void add_asked_outcomes(const std::vector<std::string>& paths,
                        const std::vector<std::pair<std::string, std::string>>& failures,
                        std::string_view action, HistoryRecord& record) {
  std::size_t next = 0;
  for (const std::string& path : paths) {
    const std::string shown = escape_path(path);
    if (next < failures.size() && failures[next].first == shown) {
      push_bounded(record.actions, {std::string(action), shown, "failed", failures[next].second});
      ++next;
    } else {
      push_bounded(record.actions, {std::string(action), shown, "done", ""});
    }
  }
}

// Forwards every event and keeps the payload of a folder scan's summary.
class SummaryWatch final : public EventSink {
 public:
  explicit SummaryWatch(EventSink& window) : window_(window) {}
  void send(std::string_view name, const Json& payload) override {
    if (name == events::kClamavScanSummary) summary_ = payload;
    window_.send(name, payload);
  }
  Json take_summary() { return std::move(summary_); }

 private:
  EventSink& window_;
  Json summary_;
};

}  // namespace

// Each file once, as the screens count it, and the applications where files were found as the
// places looked at (the categories where no definition names them).
void record_cleaning_scan(const Args&, const CleaningScan& scan, HistoryRecord& record) {
  record.files = scan.unique_files;
  record.bytes = scan.unique_bytes;
  for (const Json& cleaner : scan.cleaners) {
    if (count(at(cleaner, "files_count")) > 0) record.roots.push_back(text(at(cleaner, "id")));
  }
  if (!record.roots.empty()) return;
  for (const Json& category : scan.categories) {
    if (count(at(category, "files_count")) > 0)
      record.roots.push_back(text(at(category, "category")));
  }
}

void record_clean(const Args& args, const CleanResult& clean, HistoryRecord& record) {
  record.files = clean.files_deleted;
  record.bytes = clean.space_freed;
  const auto category = args.optional_text("category");
  record.roots = {category && !category->empty() ? *category : clean.operation};
}

void record_cleaners(const Args& args, const Answer& answer, HistoryRecord& record) {
  const Json& result = answer.value();
  record.files = count(at(result, "files_deleted"));
  record.bytes = count(at(result, "space_freed"));
  record.roots = args.texts("ids");
  const Json& cleaners = at(result, "cleaners");
  if (!cleaners.is_array()) return;
  for (const Json& cleaner : cleaners) {
    const std::string skipped = text(at(cleaner, "skipped"));
    if (!skipped.empty()) {
      push_bounded(record.actions, {"clean", text(at(cleaner, "id")), "skipped", skipped});
    }
  }
}

void record_deletion(const Args& args, const DeletionTally& tally, HistoryRecord& record) {
  record.files = tally.deleted;
  record.bytes = tally.freed;
  std::vector<std::pair<std::string, std::string>> failures;
  for (const DeletionFailure& failure : tally.failed)
    failures.emplace_back(escape_path(failure.path), failure.error);
  add_asked_outcomes(args.texts("paths"), failures, "delete", record);
}

void record_malware_findings(const Args&, const std::vector<MalwareFile>& findings,
                             HistoryRecord& record) {
  for (const MalwareFile& finding : findings)
    push_bounded(record.detections, {finding.threat_type, finding.path});
  record.files = findings.size();
}

void record_junk(const Args&, const Json& junk, HistoryRecord& record) {
  record.files = length(at(junk, "junk_files"));
  record.bytes = count(at(junk, "total_junk_size"));
}

void record_signature_file(const Args& args, const Answer& answer, HistoryRecord& record) {
  add_signature_results(Json::array({answer.value()}), record);
  record.files = 1;
  const auto scanned = platform::target_metadata(args.text("path"));
  if (scanned && scanned->kind == platform::EntryKind::File) record.bytes = scanned->size;
}

SignatureFolderScan watch_folder_scan(EventSink& window,
                                      const std::function<Answer(EventSink&)>& scan) {
  SummaryWatch watch(window);
  Answer answer = scan(watch);
  return {std::move(answer), watch.take_summary()};
}

void record_signature_folder(const Args&, const SignatureFolderScan& scan, HistoryRecord& record) {
  add_signature_results(scan.answer.value(), record);
  record.files = count(at(scan.summary, "files_scanned"));
  record.bytes = count(at(scan.summary, "bytes_scanned"));
}

void record_trash(const Args& args, const Answer& answer, HistoryRecord& record) {
  record.files = count(at(answer.value(), "trashed"));
  record.bytes = count(at(answer.value(), "size"));
  std::vector<std::pair<std::string, std::string>> failures;
  for (const Json& failure : at(answer.value(), "failed"))
    failures.emplace_back(text(at(failure, "path")), text(at(failure, "error")));
  add_asked_outcomes(args.texts("paths"), failures, "trash", record);
}

// Each file a duplicate group acted on, with what happened to it (trashed, deleted, linked,
// changed since the search and left alone, failed). A request that only moved files to the
// Trash is recorded as a Trash move.
void record_duplicate_outcomes(const Args&, const Answer& answer, HistoryRecord& record) {
  record.bytes = count(at(answer.value(), "freed"));
  bool only_trash = true;
  for (const Json& group : at(answer.value(), "groups")) {
    if (text(at(group, "action")) != "trash") only_trash = false;
  }
  if (only_trash && !at(answer.value(), "groups").empty()) {
    record.kind = std::string(history_kind_key(HistoryKind::Trash));
  }
  for (const Json& group : at(answer.value(), "groups")) {
    for (const Json& file : at(group, "files")) {
      const std::string outcome = text(at(file, "outcome"));
      const bool done = outcome == "trashed" || outcome == "deleted" || outcome == "linked";
      if (done) ++record.files;
      push_bounded(record.actions, {text(at(group, "action")), text(at(file, "path")),
                                    done ? "done" : outcome, text(at(file, "error"))});
    }
  }
}

void record_quarantine_moves(const Args&, const Answer& answer, HistoryRecord& record) {
  for (const Json& moved : at(answer.value(), "quarantined")) {
    push_bounded(record.actions, {"quarantine", text(at(moved, "original_path")), "done", ""});
    push_bounded(record.detections, {text(at(moved, "reason")), text(at(moved, "original_path"))});
    record.bytes += count(at(moved, "size"));
    ++record.files;
  }
  for (const Json& failed : at(answer.value(), "failed")) {
    push_bounded(record.actions,
                 {"quarantine", text(at(failed, "path")), "failed", text(at(failed, "error"))});
  }
}

void record_restore(const Args&, const Answer& answer, HistoryRecord& record) {
  record.files = 1;
  push_bounded(record.actions, {"restore", text(at(answer.value(), "path")), "done", ""});
}

void record_quarantine_deletion(const Args&, const Answer& answer, HistoryRecord& record) {
  const Json& value = answer.value();
  for (const Json& id : at(value, "deleted"))
    push_bounded(record.actions, {"delete", text(id), "done", ""});
  for (const Json& failed : at(value, "failed")) {
    push_bounded(record.actions,
                 {"delete", text(at(failed, "id")), "failed", text(at(failed, "error"))});
  }
  record.files = length(at(value, "deleted"));
}

void record_allowance(const Args&, const Answer& answer, HistoryRecord& record) {
  const Json& value = answer.value();
  record.files = 1;
  record.bytes = count(at(value, "size"));
  push_bounded(record.actions, {"allow", text(at(value, "path")), "done", ""});
  push_bounded(record.detections, {text(at(value, "name")), text(at(value, "path"))});
}

}  // namespace brivantor

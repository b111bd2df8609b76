#include "cli/quarantine_command.h"

#include "cli/messages.h"
#include "cli/output.h"
#include "cli/surface_call.h"
#include "cli/text_table.h"
#include "core/expected.h"

namespace brivantor::cli {
namespace {

std::string text_of(const Json& value) {
  return value.is_string() ? printable(value.get<std::string>()) : "";
}

// "2026-12-13T18:41:49.670088240Z" -> "2026-12-13 18:41:49": seconds are enough to tell entries
// apart by eye.
std::string short_time(const std::string& stamp) {
  if (stamp.size() < 19 || stamp[10] != 'T') return stamp;
  return stamp.substr(0, 10) + " " + stamp.substr(11, 8);
}

void show_listing(const Json& entries) {
  if (entries.empty()) {
    write_line(stdout, message("quarantine.empty"));
    return;
  }
  std::vector<std::vector<std::string>> rows;
  for (const Json& entry : entries) {
    // A damaged record still shows its id, so that it can be deleted.
    if (field(entry, "error").is_string()) {
      rows.push_back(
          {text_of(field(entry, "id")), "-", "-", "-", "(" + text_of(field(entry, "error")) + ")"});
      continue;
    }
    std::string reason = text_of(field(entry, "reason"));
    if (reason.empty()) reason = "-";
    if (field(entry, "no_longer_detected") == true) {
      reason += " (" + message("quarantine.no_longer_detected") + ")";
    }
    rows.push_back({text_of(field(entry, "id")), human_size(count_in(field(entry, "size"))),
                    short_time(text_of(field(entry, "quarantined_at"))), reason,
                    text_of(field(entry, "original_path"))});
  }
  print_lines(aligned_table({"ID", "SIZE", "QUARANTINED", "REASON", "PATH"}, rows,
                            {Align::Left, Align::Right, Align::Left, Align::Left, Align::Left}));
}

// The ids the quarantine lists now; an error answer when it cannot be opened.
Expected<std::vector<std::string>> listed_ids(const CommandSurface& surface) {
  const Answer listing = call_and_wait(surface, "list_quarantine_cmd");
  if (!listing.is_ok()) {
    return Expected<std::vector<std::string>>::failure(listing.error_code(), listing.error(),
                                                       listing.error_details());
  }
  std::vector<std::string> ids;
  for (const Json& entry : listing.value()) {
    if (field(entry, "id").is_string()) ids.push_back(field(entry, "id").get<std::string>());
  }
  return ids;
}

// The one entry `wanted` names, or why there is none.
Expected<std::string> resolve_id(const std::vector<std::string>& listed,
                                 const std::string& wanted) {
  const auto named = ids_named_by(listed, wanted);
  if (named.size() == 1) return named.front();
  if (named.empty()) {
    return Expected<std::string>::failure(ErrorCode::NotFound,
                                          message("quarantine.not_found", {printable(wanted)}));
  }
  std::string candidates;
  for (const auto& id : named) candidates += (candidates.empty() ? "" : ", ") + printable(id);
  return Expected<std::string>::failure(
      ErrorCode::InvalidArgument, message("quarantine.ambiguous", {printable(wanted), candidates}));
}

// Refusals made here are already in the person's words; a listing's failure is said from its
// code.
template <typename Failure>
int refuse(const Failure& why, const PeopleOutput& out) {
  print_error_answer(Answer::fail(why), out);
  return 1;
}

}  // namespace

std::vector<std::string> ids_named_by(const std::vector<std::string>& listed,
                                      const std::string& wanted) {
  for (const auto& id : listed) {
    if (id == wanted) return {id};
  }
  std::vector<std::string> named;
  if (wanted.empty()) return named;
  for (const auto& id : listed) {
    if (id.starts_with(wanted)) named.push_back(id);
  }
  return named;
}

Finds infected_in(const Json& records) {
  Finds finds;
  for (const Json& record : records) {
    const bool infected =
        field(record, "is_infected").is_boolean() && field(record, "is_infected").get<bool>();
    if (!infected || !field(record, "path").is_string()) continue;
    finds.paths.push_back(field(record, "path").get<std::string>());
    finds.reasons.push_back(field(record, "virus_name").is_string()
                                ? field(record, "virus_name").get<std::string>()
                                : "Unknown");
    finds.scanned.push_back(field(record, "scanned").is_object() ? field(record, "scanned")
                                                                 : Json::object());
  }
  return finds;
}

std::vector<MoveLine> move_lines(const Json& moved) {
  std::vector<MoveLine> lines;
  if (field(moved, "quarantined").is_array()) {
    for (const Json& entry : field(moved, "quarantined")) {
      lines.push_back({text_of(field(entry, "original_path")) + ": moved to quarantine (" +
                           text_of(field(entry, "id")) + ")",
                       false});
    }
  }
  if (field(moved, "failed").is_array()) {
    for (const Json& failure : field(moved, "failed")) {
      const std::string why = field(failure, "moved_away") == true
                                  ? message("quarantine.moved_away")
                                  : printable(row_failure_text(failure));
      lines.push_back({text_of(field(failure, "path")) + ": " + why + " QUARANTINE FAILED", true});
    }
  }
  return lines;
}

Answer quarantine_finds(const CommandSurface& surface, const Finds& finds) {
  Json args{{"paths", finds.paths}, {"reasons", finds.reasons}};
  if (finds.scanned.size() == finds.paths.size()) args["scanned"] = finds.scanned;
  return call_and_wait(surface, "quarantine_files_cmd", std::move(args));
}

int run_quarantine_list(const CommandSurface& surface, const PeopleOutput& out) {
  return print_answer(call_and_wait(surface, "list_quarantine_cmd"), out, show_listing);
}

int run_quarantine_restore(const CommandSurface& surface, const std::string& wanted,
                           const std::optional<std::string>& target, const PeopleOutput& out,
                           bool and_allow) {
  const auto listed = listed_ids(surface);
  if (!listed) return refuse(listed, out);
  const auto id = resolve_id(*listed, wanted);
  if (!id) return refuse(id, out);
  Json args{{"id", *id}};
  if (and_allow) args["allow"] = true;
  if (target) args["targetPath"] = escape_path(*target);  // the shell gives raw bytes
  return print_answer(
      call_and_wait(surface, "restore_quarantined_cmd", std::move(args)), out,
      [](const Json& restored) {
        write_line(stdout, message("quarantine.restored", {text_of(field(restored, "id")),
                                                           text_of(field(restored, "path"))}));
      });
}

int run_quarantine_delete(const CommandSurface& surface, const std::vector<std::string>& wanted,
                          const PeopleOutput& out) {
  const auto listed = listed_ids(surface);
  if (!listed) return refuse(listed, out);
  // Entries named clearly are deleted even when another name is not.
  std::vector<std::string> ids;
  std::optional<std::string> refused;
  for (const auto& name : wanted) {
    const auto id = resolve_id(*listed, name);
    if (id) {
      ids.push_back(*id);
      continue;
    }
    if (!out.json) write_line(stderr, "brivantor: " + id.error());
    if (!refused) refused = id.error();
  }
  if (ids.empty()) {
    return out.json ? refuse(Status::failure(ErrorCode::NotFound, refused.value_or("")), out) : 1;
  }
  const Answer answer = call_and_wait(surface, "delete_quarantined_cmd", Json{{"ids", ids}});
  const int code = print_answer(answer, out, [](const Json& result) {
    for (const Json& id : field(result, "deleted")) {
      write_line(stdout, message("quarantine.deleted", {text_of(id)}));
    }
    for (const Json& failure : field(result, "failed")) {
      write_line(stderr, "brivantor: " + text_of(field(failure, "id")) + ": " +
                             printable(row_failure_text(failure)));
    }
  });
  // An entry that could not be deleted is a failure even though the command answered.
  if (code == 0 && (refused || !answer.value()["failed"].empty())) return 1;
  return code;
}

}  // namespace brivantor::cli

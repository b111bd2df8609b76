#include "commands/duplicates/duplicates.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "commands/duplicates/search_places.h"
#include "commands/keep/keep_list.h"
#include "commands/own_files/own_files.h"
#include "core/console.h"
#include "core/event_names.h"
#include "core/json_out.h"
#include "core/progress_pacer.h"
#include "platform/folder_listing.h"
#include "platform/folders.h"
#include "platform/path_separator.h"
#include "platform/regular_file.h"
#include "platform/trash.h"

namespace brivantor {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// The folder a root leads to, so that Trash folders and reference folders compare as text.
std::string resolved(const std::string& path) {
  return platform::resolve_path(path).value_or(path);
}

void write_search(const DuplicateSearch& search, const std::vector<std::string>& references,
                  const TextSink& sink) {
  JsonOut out(sink);
  std::uint64_t wasted = 0;
  out.raw("{\"status\":\"")
      .raw(search.cancelled ? kCancelledCode : "completed")
      .raw("\",\"groups\":[");
  for (std::size_t g = 0; g < search.groups.size(); ++g) {
    const DuplicateGroup& group = search.groups[g];
    wasted += group.wasted();
    out.raw(g == 0 ? "{\"size\":" : ",{\"size\":").number(group.size);
    out.raw(",\"wasted\":").number(group.wasted()).raw(",\"files\":[");
    for (std::size_t f = 0; f < group.files.size(); ++f) {
      const FoundCopy& copy = group.files[f];
      out.raw(f == 0 ? "{\"path\":" : ",{\"path\":").string(escape_path(copy.path));
      out.raw(",\"size\":").number(group.size);
      out.raw(",\"modified\":\"")
          .raw(rfc3339_utc(copy.modified_seconds, copy.modified_nanoseconds))
          .raw("\",\"reference\":")
          .raw(lies_in(copy.path, references) ? "true}" : "false}");
    }
    out.raw("]}");
  }
  out.raw("],\"wasted_bytes\":").number(wasted);
  out.raw(",\"unreadable\":").number(search.unreadable).raw("}");
}

Json to_json(const GroupOutcome& group) {
  Json files = Json::array();
  std::uint64_t freed = 0;
  for (const FileOutcome& file : group.files) {
    Json entry{{"path", escape_path(file.path)}, {"outcome", file.outcome}};
    if (!file.error.empty()) entry["error"] = file.error;
    if (!file.code.empty()) entry["error_code"] = file.code;
    files.push_back(std::move(entry));
    freed += file.freed;
  }
  return Json{{"action", action_name(group.action)}, {"files", std::move(files)}, {"freed", freed}};
}

}  // namespace

DuplicatesRequest duplicates_request(const Args& args) {
  DuplicatesRequest request;
  request.roots = args.optional_texts("roots").value_or(std::vector<std::string>{});
  request.references = args.optional_texts("references").value_or(std::vector<std::string>{});
  request.min_size = std::max<std::uint32_t>(1, args.optional_u32("minSize").value_or(1));
  request.same_file_system = args.optional_boolean("sameFileSystem").value_or(true);
  return request;
}

CancelSource& process_duplicates_cancel() {
  static CancelSource cancel;
  return cancel;
}

bool lies_in(const std::string& path, const std::vector<std::string>& folders) {
  // Compared in the one form rules use, so a folder typed with "/" on Windows still matches.
  std::string inside = path;
  platform::to_rule_form(inside);
  for (std::string folder : folders) {
    platform::to_rule_form(folder);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) continue;
    if (inside == folder) return true;
    if (inside.size() > folder.size() && inside.compare(0, folder.size(), folder) == 0 &&
        (inside[folder.size()] == '/' || folder == "/")) {
      return true;
    }
  }
  return false;
}

namespace {

// The folders a person named, "~" expanded, each checked to be a folder that is there, and
// resolved so that reference folders compare as text; or the failure that names the first that
// is not.
Expected<std::vector<std::string>> start_folders(const std::vector<std::string>& named,
                                                 const std::string& home) {
  using Result = Expected<std::vector<std::string>>;
  std::vector<std::string> folders;
  for (const std::string& path : named) {
    const std::string expanded = with_home_expanded(path, home);
    const auto facts = platform::target_metadata(expanded);
    if (!facts) {
      return Result::failure(ErrorCode::NotFound, "Introuvable : " + escape_path(path),
                             {escape_path(path)});
    }
    if (facts->kind != platform::EntryKind::Folder) {
      return Result::failure(ErrorCode::InvalidArgument, "Pas un dossier : " + escape_path(path));
    }
    folders.push_back(resolved(expanded));
  }
  return folders;
}

std::vector<platform::FileIdentity> folder_identities(const std::vector<std::string>& folders) {
  std::vector<platform::FileIdentity> identities;
  for (const std::string& folder : folders) {
    const auto facts = platform::target_metadata(folder);
    if (facts && facts->kind == platform::EntryKind::Folder) identities.push_back(facts->identity);
  }
  return identities;
}

}  // namespace

Answer find_duplicates(const DuplicatesRequest& request, CancelSource& cancel, EventSink& window) {
  const auto home = platform::home_folder();
  if (!home)
    return Answer::fail(ErrorCode::HomeUnknown, "Impossible de trouver le répertoire home");
  DuplicateWalkSettings settings;
  auto roots =
      start_folders(request.roots.empty() ? std::vector<std::string>{*home} : request.roots, *home);
  if (!roots) return Answer::fail(roots);
  settings.roots = std::move(*roots);
  // A reference folder that is not there would protect nothing while the screen says it does.
  auto checked_references = start_folders(request.references, *home);
  if (!checked_references) return Answer::fail(checked_references);
  std::vector<std::string> reference_folders = std::move(*checked_references);
  settings.min_size = std::max<std::uint64_t>(1, request.min_size);
  settings.same_file_system = request.same_file_system;
  settings.workers = request.workers;
  LeftOutPlaces left_out = left_out_places(stored_left_out_entries(), *home);
  settings.left_out_folders = folder_identities(left_out.folders);
  settings.left_out_names = std::move(left_out.names);
  settings.own = std::make_shared<const OwnPlaces>(OwnPlaces::gather());
  settings.keep = keep_rules();

  const CancelToken stop = cancel.token();
  ProgressPacer pacer(kProgressInterval, ProgressPacer::Clock::now());
  const DuplicateSearchHooks hooks{
      [&] { return stop.cancelled(); },
      [&](std::string_view stage, std::uint64_t files, std::uint64_t bytes) {
        if (pacer.due(ProgressPacer::Clock::now())) {
          emit(window, events::kDuplicatesProgress,
               Json{{"stage", std::string(stage)}, {"files", files}, {"bytes", bytes}});
        }
      }};
  console::info("🔍 Duplicate search in " + std::to_string(settings.roots.size()) + " folder(s)");
  auto search = std::make_shared<DuplicateSearch>();
  try {
    *search = find_duplicate_groups(settings, hooks);
  } catch (const std::exception& error) {  // memory or threads ran out
    return Answer::fail(ErrorCode::Failed,
                        std::string("Recherche de doublons interrompue : ") + error.what());
  }
  if (search->failed_root) {
    const auto& [root, error] = *search->failed_root;
    return Answer::fail(ErrorCode::Unreadable,
                        "Impossible d'ouvrir le dossier " + escape_path(root) + ": " + error,
                        {escape_path(root)});
  }
  auto references = std::make_shared<std::vector<std::string>>(std::move(reference_folders));
  return Answer::ok_text(
      [search, references](const TextSink& sink) { write_search(*search, *references, sink); });
}

Answer cancel_duplicates(CancelSource& cancel) {
  cancel.cancel();
  return Answer::ok(true);
}

Answer resolve_duplicates(const Json& groups, const ResolveHooks& hooks) {
  const auto request = read_resolve_request(groups);
  if (!request) return Answer::fail(request);
  if (const Status allowed = check_request(*request); !allowed) {
    return Answer::ok(Json{{"status", "refused"}, {"reason", allowed.error()}});
  }
  const auto outcomes =
      resolve_groups(*request, platform::open_files(), OwnPlaces::gather(), hooks);
  Json answered = Json::array();
  std::uint64_t freed = 0;
  for (const GroupOutcome& outcome : outcomes) {
    answered.push_back(to_json(outcome));
    freed += answered.back()["freed"].get<std::uint64_t>();
  }
  return Answer::ok(
      Json{{"status", "completed"}, {"groups", std::move(answered)}, {"freed", freed}});
}

Answer move_to_trash(const std::vector<std::string>& paths) {
  const auto in_use = platform::open_files();
  const OwnPlaces own = OwnPlaces::gather();
  std::uint64_t trashed = 0;
  std::uint64_t size = 0;
  Json failed = Json::array();
  const auto refuse = [&](const std::string& path, std::string_view error, ErrorCode code) {
    failed.push_back(Json{{"path", escape_path(path)},
                          {"error", std::string(error)},
                          {"error_code", error_code_name(code)}});
  };
  for (const std::string& path : paths) {
    // Trashing the Trash's own files or the quarantine's would part an entry from its record.
    if (own.holds(path)) {
      refuse(path, kOwnPathError, ErrorCode::OwnFile);
      continue;
    }
    if (is_kept(path)) {
      refuse(path, kKeptPathError, ErrorCode::Kept);
      continue;
    }
    const auto moved = platform::move_to_trash(path, in_use);
    if (moved) {
      ++trashed;
      size += moved->size;
    } else {
      console::error("Erreur lors de la mise à la corbeille de " + utf8_lossy(path) + ": " +
                     moved.error());
      refuse(path, moved.error(), ErrorCode::Failed);
    }
  }
  return Answer::ok(Json{{"trashed", trashed}, {"size", size}, {"failed", std::move(failed)}});
}

}  // namespace brivantor

#include "system_helper/jobs.h"

#include <fcntl.h>

#include <map>

#include "system_helper/rules.h"
#include "system_helper/tools.h"

namespace brivantor::system_helper {
namespace {

// Where the journal keeps its files: each machine's folder below it (32 hex digits), or itself.
constexpr std::string_view kJournal = "/var/log/journal";
constexpr std::uint64_t kDefaultJournalBytes = 100ULL * 1024 * 1024;

JobAnswer usage(const std::string& why) { return {Json{{"error", "usage"}, {"message", why}}, 2}; }

// Preview: what would go. Run: delete each file that is still the one listed.
JobAnswer settle_files(const JobContext& context, const Listing& listing) {
  Json answer = Json::object();
  std::uint64_t bytes = 0;
  if (context.preview) {
    Json files = Json::array();
    for (const ListedFile& file : listing.files) {
      bytes += static_cast<std::uint64_t>(file.status.st_size);
      files.push_back({{"path", file.path()}, {"size", file.status.st_size}});
    }
    answer["files"] = std::move(files);
    answer["files_count"] = listing.files.size();
    answer["space_to_free"] = bytes;
    answer["size_known"] = !listing.unreadable;
    return {answer, 0};
  }
  std::uint32_t deleted = 0;
  Json failed = Json::array();
  for (const ListedFile& file : listing.files) {
    std::string why;
    if (delete_if_unchanged(file, why)) {
      ++deleted;
      bytes += static_cast<std::uint64_t>(file.status.st_size);
    } else {
      failed.push_back({{"path", file.path()}, {"reason", why}});
    }
  }
  answer["files_deleted"] = deleted;
  answer["space_freed"] = bytes;
  answer["failed"] = std::move(failed);
  answer["status"] = answer["failed"].empty() && !listing.unreadable ? "done" : "partial";
  return {answer, 0};
}

// Lists the regular files of `folders` (each to `depth` levels) that `take` accepts.
Listing list_folders(const JobContext& context, const std::vector<std::string_view>& folders,
                     int depth, const FileRule& take, const FolderRule& enter = nullptr) {
  Listing listing;
  for (std::string_view path : folders) {
    const Folder folder = context.root.open(path, listing.unreadable);
    if (folder) list_files(folder, depth, take, enter, listing);
  }
  return listing;
}

JobAnswer no_arguments(const JobContext& context, JobAnswer (*job)(const JobContext&)) {
  if (!context.args.empty()) return usage("this job takes no argument");
  return job(context);
}

JobAnswer package_cache(const JobContext& context) {
  const auto take = [](const std::string&, const std::string& name, const struct stat&) {
    return is_package_file(name);
  };
  return settle_files(
      context, list_folders(context, {"/var/cache/apt/archives", "/var/cache/apt/archives/partial"},
                            1, take));
}

JobAnswer logs(const JobContext& context) {
  const auto take = [](const std::string&, const std::string& name, const struct stat&) {
    return is_rotated_log(name);
  };
  // The journal has its own job and its own tool.
  const auto enter = [](const std::string& folder, const std::string& name) {
    return folder + "/" + name != kJournal;
  };
  return settle_files(context, list_folders(context, {"/var/log"}, 8, take, enter));
}

JobAnswer crash_reports(const JobContext& context) {
  const auto take = [now = context.now](const std::string&, const std::string&,
                                        const struct stat& status) {
    return older_than_a_day(status.st_mtim.tv_sec, now);
  };
  return settle_files(context,
                      list_folders(context, {"/var/crash", "/var/lib/systemd/coredump"}, 1, take));
}

std::uint64_t usage_of(const struct stat& status) {
  return 512ULL * static_cast<std::uint64_t>(status.st_blocks);
}

// The journal's files, archived and active, as journalctl's vacuum sees them.
Listing journal_files(const JobContext& context) {
  const auto take = [](const std::string&, const std::string& name, const struct stat&) {
    return name.ends_with(".journal") || name.ends_with(".journal~");
  };
  const auto enter = [](const std::string&, const std::string& name) {
    return name.size() == 32 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
  };
  return list_folders(context, {kJournal}, 2, take, enter);
}

// The archived files each folder's vacuum will remove.
std::vector<ListedFile> journal_vacuum_choice(const Listing& listing, std::uint64_t max_use,
                                              std::uint64_t oldest) {
  struct FolderJournals {
    std::vector<ArchivedJournal> archived;
    std::uint64_t active_usage = 0;
  };
  std::map<const OpenFolder*, FolderJournals> by_folder;
  for (const ListedFile& file : listing.files) {
    FolderJournals& journals = by_folder[file.folder.get()];
    if (auto archived = archived_journal(file.name, usage_of(file.status))) {
      journals.archived.push_back(*archived);
    } else if (file.name.ends_with(".journal")) {
      journals.active_usage += usage_of(file.status);
    }
  }
  std::vector<ListedFile> chosen;
  for (auto& [folder, journals] : by_folder) {
    for (const ArchivedJournal& gone :
         journal_vacuum(journals.archived, journals.active_usage, max_use, oldest)) {
      for (const ListedFile& file : listing.files) {
        if (file.folder.get() == folder && file.name == gone.name) chosen.push_back(file);
      }
    }
  }
  return chosen;
}

JobAnswer journal(const JobContext& context) {
  std::uint64_t max_use = 0;
  std::uint64_t max_age = 0;
  for (const std::string& arg : context.args) {
    std::optional<std::uint64_t> value;
    if (arg.starts_with("--vacuum-size=")) {
      value = max_use = parse_count(arg.substr(14), 1ULL << 50).value_or(0);
    } else if (arg.starts_with("--vacuum-time=")) {
      value = max_age = parse_count(arg.substr(14), 100ULL * 365 * kDaySeconds).value_or(0);
    }
    if (!value || *value == 0)
      return usage("--vacuum-size=BYTES or --vacuum-time=SECONDS, above 0");
  }
  if (max_use == 0 && max_age == 0) max_use = kDefaultJournalBytes;
  const std::uint64_t now = static_cast<std::uint64_t>(context.now);
  const std::uint64_t oldest = max_age == 0 ? 0 : max_age >= now ? 1 : (now - max_age) * 1000000ULL;

  Listing listing = journal_files(context);
  if (context.preview) {
    listing.files = journal_vacuum_choice(listing, max_use, oldest);
    return settle_files(context, listing);
  }

  const auto journalctl = find_tool("journalctl", "");
  if (!journalctl) return {Json{{"available", false}}, 0};
  std::vector<std::string> args;
  if (!context.test_root.empty())
    args.push_back("--directory=" + context.test_root + std::string(kJournal));
  if (max_use > 0) args.push_back("--vacuum-size=" + std::to_string(max_use));
  if (max_age > 0) args.push_back("--vacuum-time=" + std::to_string(max_age) + "s");
  const ToolRun run = run_tool(*journalctl, args);

  // What went is what is no longer there, whatever the tool printed.
  std::uint32_t deleted = 0;
  std::uint64_t bytes = 0;
  for (const ListedFile& file : listing.files) {
    // The active journal may be set aside meanwhile; only archived files are the vacuum's.
    if (!archived_journal(file.name, 0) || still_there(file)) continue;
    ++deleted;
    bytes += static_cast<std::uint64_t>(file.status.st_size);
  }
  Json answer{{"files_deleted", deleted},
              {"space_freed", bytes},
              {"status", run.exit_code == 0 ? "done" : "failed"}};
  if (run.exit_code != 0) answer["message"] = run.errors.substr(0, 2000);
  return {answer, run.exit_code == 0 ? 0 : 1};
}

// The installed snap file of a revision, measured without following a link.
std::uint64_t snap_file_size(const JobContext& context, const SnapRevision& revision) {
  bool unreadable = false;
  const Folder folder = context.root.open("/var/lib/snapd/snaps", unreadable);
  struct stat status {};
  const std::string name = revision.name + "_" + revision.revision + ".snap";
  if (!folder || fstatat(folder->fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(status.st_mode)) {
    return 0;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

JobAnswer snap_revisions(const JobContext& context) {
  const auto snap = find_tool("snap", context.test_root);
  if (!snap) return {Json{{"available", false}}, 0};
  const ToolRun listing = run_tool(*snap, {"list", "--all"});
  if (listing.exit_code != 0) {
    return {Json{{"status", "failed"}, {"message", listing.errors.substr(0, 2000)}}, 1};
  }
  Json revisions = Json::array();
  std::uint64_t bytes = 0;
  std::uint32_t removed = 0;
  for (const SnapRevision& revision : disabled_snap_revisions(listing.output)) {
    const std::uint64_t size = snap_file_size(context, revision);
    Json entry{{"name", revision.name}, {"revision", revision.revision}, {"size", size}};
    if (!context.preview) {
      const ToolRun run =
          run_tool(*snap, {"remove", revision.name, "--revision=" + revision.revision});
      entry["removed"] = run.exit_code == 0;
      if (run.exit_code == 0) {
        ++removed;
      } else {
        entry["message"] = run.errors.substr(0, 500);
      }
    }
    if (context.preview || entry["removed"] == true) bytes += size;
    revisions.push_back(std::move(entry));
  }
  Json answer{{"revisions", revisions}};
  if (context.preview) {
    answer["files_count"] = revisions.size();
    answer["space_to_free"] = bytes;
    answer["size_known"] = true;
  } else {
    answer["files_deleted"] = removed;
    answer["space_freed"] = bytes;
    answer["status"] = removed == revisions.size() ? "done" : "partial";
  }
  return {answer, 0};
}

JobAnswer flatpak_unused(const JobContext& context) {
  const auto flatpak = find_tool("flatpak", context.test_root);
  if (!flatpak) return {Json{{"available", false}}, 0};
  // Which runtimes are unused is flatpak's to say, and it says so only while removing them.
  if (context.preview) return {Json{{"size_known", false}}, 0};
  const ToolRun run = run_tool(*flatpak, {"uninstall", "--system", "--unused", "--noninteractive"});
  Json answer{{"status", run.exit_code == 0 ? "done" : "failed"},
              {"output", run.output.substr(0, 8000)}};
  if (run.exit_code != 0) answer["message"] = run.errors.substr(0, 2000);
  return {answer, run.exit_code == 0 ? 0 : 1};
}

}  // namespace

const std::vector<Job>& all_jobs() {
  static const std::vector<Job> jobs{
      {"package-cache", [](const JobContext& c) { return no_arguments(c, package_cache); }},
      {"journal", journal},
      {"logs", [](const JobContext& c) { return no_arguments(c, logs); }},
      {"crash-reports", [](const JobContext& c) { return no_arguments(c, crash_reports); }},
      {"snap-revisions", [](const JobContext& c) { return no_arguments(c, snap_revisions); }},
      {"flatpak-unused", [](const JobContext& c) { return no_arguments(c, flatpak_unused); }},
  };
  return jobs;
}

const Job* find_job(std::string_view name) {
  for (const Job& job : all_jobs()) {
    if (job.name == name) return &job;
  }
  return nullptr;
}

}  // namespace brivantor::system_helper

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/files.h"
#include "platform/linux/stat_entry.h"

namespace brivantor::platform {
namespace {

std::string system_error_text(int code) { return std::generic_category().message(code); }

FolderEntry entry_of(std::string name, const struct stat& info) {
  FolderEntry entry;
  entry.name = std::move(name);
  linux_side::fill_metadata(entry, info);
  return entry;
}

FileIdentity identity_of(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::optional<FolderEntry> entry_metadata(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  const auto slash = path.find_last_of('/');
  return entry_of(slash == std::string::npos ? path : path.substr(slash + 1), info);
}

PathDeletion delete_named_file(const std::string& path, const OpenFiles& in_use) {
  PathDeletion outcome;
  struct stat target {};
  if (stat(path.c_str(), &target) != 0) {
    outcome.metadata_failed = true;
    outcome.error = system_error_text(errno);
    return outcome;
  }
  struct stat own {};
  if (lstat(path.c_str(), &own) != 0) {
    outcome.error = system_error_text(errno);
    return outcome;
  }
  if (S_ISDIR(target.st_mode)) {
    outcome.error = system_error_text(EISDIR);
    return outcome;
  }
  if (!S_ISREG(target.st_mode)) {
    outcome.error = "not a regular file";
    return outcome;
  }
  if (S_ISREG(own.st_mode) && in_use.contains(identity_of(own))) {
    outcome.error = "the file is in use by another process";
    return outcome;
  }
  if (unlink(path.c_str()) != 0) {
    outcome.error = system_error_text(errno);
    return outcome;
  }
  outcome.deleted = DeletedFile{static_cast<std::uint64_t>(target.st_size)};
  return outcome;
}

}  // namespace brivantor::platform

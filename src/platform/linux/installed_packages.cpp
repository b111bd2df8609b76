#include "platform/installed_packages.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string_view>

namespace brivantor::platform {
namespace {

// dpkg's own lists, one file per package (NAME.list or NAME:ARCH.list), one path a line. They
// are read rather than asking `dpkg-query -S`, which takes a pattern: a file named with `*` or
// `?` would match other packages' files, and a program started here would inherit whatever the
// environment holds. Reading them costs a pass over some megabytes, only when something was
// detected, and never a stale index.
constexpr const char* kDpkgLists = "/var/lib/dpkg/info";
constexpr std::string_view kListSuffix = ".list";
constexpr std::size_t kLongestLine = 4096;

std::string_view last_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string package_of_list(std::string_view file_name) {
  std::string_view name = file_name.substr(0, file_name.size() - kListSuffix.size());
  return std::string(name.substr(0, name.find(':')));
}

bool same_file(const std::string& listed, const FileIdentity& identity) {
  struct stat info {};
  return ::lstat(listed.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         static_cast<std::uint64_t>(info.st_dev) == identity.device &&
         static_cast<std::uint64_t>(info.st_ino) == identity.inode;
}

// Looks through one package's list for the files not yet placed.
void read_list(int folder, const char* file_name, const std::vector<PackagedQuery>& queries,
               std::vector<std::optional<std::string>>& owners, std::size_t& open) {
  const int descriptor = ::openat(folder, file_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return;
  std::unique_ptr<FILE, int (*)(FILE*)> stream(::fdopen(descriptor, "r"), std::fclose);
  if (!stream) {
    ::close(descriptor);
    return;
  }
  char line[kLongestLine];
  while (open > 0 && std::fgets(line, sizeof line, stream.get()) != nullptr) {
    std::string_view listed(line);
    if (!listed.empty() && listed.back() == '\n') listed.remove_suffix(1);
    if (listed.empty() || listed.front() != '/') continue;
    for (std::size_t i = 0; i < queries.size(); ++i) {
      // The last names compared first: most lines are passed over without a system call.
      if (owners[i] || last_name(listed) != last_name(queries[i].path)) continue;
      if (!same_file(std::string(listed), queries[i].identity)) continue;
      owners[i] = package_of_list(file_name);
      --open;
    }
  }
}

}  // namespace

std::vector<std::optional<std::string>> owning_packages(const std::vector<PackagedQuery>& queries) {
  std::vector<std::optional<std::string>> owners(queries.size());
  std::size_t open = queries.size();
  if (open == 0) return owners;
  const int folder = ::open(kDpkgLists, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return owners;
  DIR* listing = ::fdopendir(folder);
  if (listing == nullptr) {
    ::close(folder);
    return owners;
  }
  while (open > 0) {
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name.size() <= kListSuffix.size() || !name.ends_with(kListSuffix)) continue;
    read_list(::dirfd(listing), entry->d_name, queries, owners, open);
  }
  ::closedir(listing);
  return owners;
}

}  // namespace brivantor::platform

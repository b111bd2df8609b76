#include "platform/linux/private_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace brivantor::platform::linux_side {

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool make_private_folders(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  const std::string parent = parent_of(folder);
  if (parent == folder || !make_private_folders(parent)) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool is_single_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

Status replace_file(const std::string& folder, const std::string& name, const std::string& content,
                    unsigned mode) {
  std::string temp = folder + "/." + name + ".XXXXXX";
  const int handle = ::mkstemp(temp.data());
  if (handle < 0) return Status::failure(std::strerror(errno));
  bool written = ::fchmod(handle, mode) == 0;
  std::size_t done = 0;
  while (written && done < content.size()) {
    const ssize_t wrote = ::write(handle, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) written = false;
    if (wrote > 0) done += static_cast<std::size_t>(wrote);
  }
  written = written && ::fsync(handle) == 0;
  const int saved = errno;
  written = ::close(handle) == 0 && written;
  if (!written || ::rename(temp.c_str(), (folder + "/" + name).c_str()) != 0) {
    const std::string reason = std::strerror(written ? errno : saved);
    ::unlink(temp.c_str());
    return Status::failure(reason);
  }
  return {};
}

}  // namespace brivantor::platform::linux_side

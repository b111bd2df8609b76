#include "platform/file_owner.h"

#include <pwd.h>
#include <sys/stat.h>

#include <vector>

namespace brivantor::platform {

std::optional<std::string> owner_name_of(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(info.st_uid, &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return std::nullopt;
  }
  return std::string(found->pw_name);
}

}  // namespace brivantor::platform

#include "platform/linux/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace brivantor::platform::linux_side {

std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit) {
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (handle < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> content;
  if (::fstat(handle, &info) == 0 && S_ISREG(info.st_mode)) {
    std::string text;
    char buffer[8192];
    for (;;) {
      const ssize_t got = ::read(handle, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      if (got == 0) {
        content = std::move(text);
        break;
      }
      text.append(buffer, static_cast<std::size_t>(got));
      if (text.size() > limit) break;
    }
  }
  ::close(handle);
  return content;
}

}  // namespace brivantor::platform::linux_side

#include "platform/checked_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace brivantor::platform {
namespace {

std::string system_words() { return std::strerror(errno); }

// A private place for the view: the session's runtime folder, else the shared temporary folder
// (mkdtemp makes it owner-only there).
std::string view_template() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string base = runtime != nullptr && runtime[0] == '/' ? runtime : "/tmp";
  return base + "/brivantor-signatures-XXXXXX";
}

// Opens the entry when it is a regular file, and only then: its kind is read without following
// a link, and checked again on the open descriptor, so nothing swapped in between is read.
int open_if_regular(int folder, const char* name) {
  struct stat seen {};
  if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)) {
    return -1;
  }
  const int file =
      ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return -1;
  struct stat opened {};
  if (::fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != seen.st_dev ||
      opened.st_ino != seen.st_ino) {
    ::close(file);
    return -1;
  }
  return file;
}

}  // namespace

Expected<CheckedFolderView> CheckedFolderView::open(const std::string& folder,
                                                    std::size_t most_files) {
  using Result = Expected<CheckedFolderView>;
  if (folder.find('\0') != std::string::npos) return Result::failure("Chemin invalide");
  const int listed = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return Result::failure(folder + ": " + system_words());
  DIR* stream = ::fdopendir(listed);
  if (stream == nullptr) {
    const std::string words = system_words();
    ::close(listed);
    return Result::failure(folder + ": " + words);
  }
  CheckedFolderView view;
  errno = 0;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const int file = open_if_regular(::dirfd(stream), entry->d_name);
    if (file < 0) {
      view.passed_over_.push_back(name);
    } else {
      view.names_.push_back(name);
      view.descriptors_.push_back(file);
    }
    if (view.names_.size() > most_files) {
      ::closedir(stream);
      return Result::failure(folder + ": more than " + std::to_string(most_files) + " files");
    }
    errno = 0;
  }
  const int list_error = errno;
  ::closedir(stream);
  if (list_error != 0) return Result::failure(folder + ": " + std::strerror(list_error));

  std::string place = view_template();
  if (::mkdtemp(place.data()) == nullptr) return Result::failure(place + ": " + system_words());
  view.path_ = place;
  for (std::size_t i = 0; i < view.names_.size(); ++i) {
    const std::string target = "/proc/self/fd/" + std::to_string(view.descriptors_[i]);
    const std::string link = place + "/" + view.names_[i];
    if (::symlink(target.c_str(), link.c_str()) != 0) {
      return Result::failure(link + ": " + system_words());
    }
  }
  return view;
}

CheckedFolderView::CheckedFolderView(CheckedFolderView&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      names_(std::exchange(other.names_, {})),
      descriptors_(std::exchange(other.descriptors_, {})),
      passed_over_(std::exchange(other.passed_over_, {})) {}

CheckedFolderView::~CheckedFolderView() {
  if (!path_.empty()) {
    for (const auto& name : names_) ::unlink((path_ + "/" + name).c_str());
    ::rmdir(path_.c_str());
  }
  for (const int file : descriptors_) ::close(file);
}

}  // namespace brivantor::platform

#pragma once

// The helper's fixed folders, reached from the root one name at a time without passing a link,
// and the regular files in them, each deleted only while it is still the file that was listed.

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brivantor::system_helper {

// An open folder; closed when the last file listed from it is gone.
struct OpenFolder {
  int fd = -1;
  std::string path;  // as shown: the real path, without the test root
  ~OpenFolder();
};
using Folder = std::shared_ptr<const OpenFolder>;

// A regular file as the listing met it.
struct ListedFile {
  Folder folder;
  std::string name;
  struct stat status {};
  std::string path() const { return folder->path + "/" + name; }
};

struct Listing {
  std::vector<ListedFile> files;
  // A folder that exists but could not be read (without privilege): the figures are partial.
  bool unreadable = false;
};

// The root every fixed path starts from: "/" or a test root.
class FixedRoot {
 public:
  explicit FixedRoot(int fd) : fd_(fd) {}
  // Opens `path` ("/var/log"), each name without following a link; null when it is missing, not
  // a folder, or a link. Sets `unreadable` when permission was refused.
  Folder open(std::string_view path, bool& unreadable) const;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Which regular files a listing takes: the folder (its path as shown) and the file's name and
// status.
using FileRule = std::function<bool(const std::string& folder, const std::string& name,
                                    const struct stat& status)>;
// Which subfolders a listing enters (by name); none when null.
using FolderRule = std::function<bool(const std::string& folder, const std::string& name)>;

// The regular files below `folder` that `take` accepts, down to `depth` levels (1: its own
// entries), never through a link nor onto another file system.
void list_files(const Folder& folder, int depth, const FileRule& take, const FolderRule& enter,
                Listing& listing);

// Deletes the file when it is still the one listed (device, inode, size, modification time);
// false with `why` set otherwise.
bool delete_if_unchanged(const ListedFile& file, std::string& why);

// Whether the file is still there under its name, as the same file.
bool still_there(const ListedFile& file);

}  // namespace brivantor::system_helper

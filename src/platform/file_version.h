#pragma once

// A file opened for reading together with what tells this version of it from any other without
// reading it: its identity, size, and modification and change times to the nanosecond. The
// change time moves on every write and every metadata change, and no program can set it back.

#include <cstdint>
#include <string>
#include <variant>

#include "platform/files.h"

namespace brivantor::platform {

struct FileVersion {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  // since the epoch
  std::int64_t changed_ns = 0;
  bool operator==(const FileVersion&) const = default;
};

// Why a path could not be opened as a regular file.
enum class OpenRefusal {
  Missing,     // nothing there, or its metadata cannot be read
  Folder,      // a folder (links to folders included)
  NotRegular,  // FIFO, socket or device: never opened, as opening may block or act
  Denied,      // a regular file the user may not read
  Unreadable,  // a regular file that could not be opened, or that changed kind while opening
};

// An open regular file. The version is read from the open handle, so it describes the very bytes
// that get read, even if the path is pointed elsewhere meanwhile.
class OpenedFile {
 public:
  OpenedFile(OpenedFile&& other) noexcept;
  OpenedFile& operator=(OpenedFile&& other) noexcept;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  ~OpenedFile();

  // The C runtime descriptor (what libraries taking a descriptor want).
  int descriptor() const { return descriptor_; }
  const FileVersion& version() const { return version_; }
  // Whether the open file still has the version it was opened with (a writer may be at work).
  bool unchanged() const;

 private:
  friend std::variant<OpenedFile, OpenRefusal> open_regular_file(const std::string& path);
  friend std::variant<OpenedFile, OpenRefusal> open_regular_entry(const std::string& path);
  OpenedFile(int descriptor, FileVersion version) : descriptor_(descriptor), version_(version) {}
  int descriptor_ = -1;
  FileVersion version_;
};

// Opens `path` (links followed, as a user naming a file expects) for reading, when it is a
// regular file. The kind is checked before opening, so a FIFO or device is never opened.
// Sequential reading is announced to the system, so it reads ahead while the caller works.
std::variant<OpenedFile, OpenRefusal> open_regular_file(const std::string& path);

// The same for a file met in a watched folder, where whoever wrote the name is not trusted: the
// entry itself must be a regular file, and a link there is refused (NotRegular), never followed.
std::variant<OpenedFile, OpenRefusal> open_regular_entry(const std::string& path);

}  // namespace brivantor::platform

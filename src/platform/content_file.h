#pragma once

// A regular file met by a walk, opened to read its content at any offset (a duplicate finder
// reads a head and a tail block before the whole). It is opened only if it is still the file the
// walk met: a name swapped for a link or another file since the listing is refused. Files are
// opened through their folder, held open while its files are read one after another, so that
// each is found by its name rather than by walking its whole path again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "core/expected.h"
#include "platform/file_identity.h"

namespace brivantor::platform {

class ContentFile {
 public:
  ContentFile(ContentFile&& other) noexcept;
  ContentFile& operator=(ContentFile&& other) noexcept;
  ContentFile(const ContentFile&) = delete;
  ContentFile& operator=(const ContentFile&) = delete;
  ~ContentFile();

  // Fills `buffer` from `offset` as far as the file goes; the bytes read (fewer at the end).
  Expected<std::size_t> read_at(std::uint64_t offset, char* buffer, std::size_t size) const;
  std::uint64_t size() const { return size_; }
  std::int64_t modified_seconds() const { return modified_seconds_; }
  std::uint32_t modified_nanoseconds() const { return modified_nanoseconds_; }

 private:
  friend class ContentFolder;
  explicit ContentFile(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = -1;
  std::uint64_t size_ = 0;
  std::int64_t modified_seconds_ = 0;
  std::uint32_t modified_nanoseconds_ = 0;
};

class ContentFolder {
 public:
  // Opens the folder `path` without following a link at its last step.
  static Expected<ContentFolder> open(const std::string& path);
  ContentFolder(ContentFolder&& other) noexcept;
  ContentFolder& operator=(ContentFolder&& other) noexcept;
  ContentFolder(const ContentFolder&) = delete;
  ContentFolder& operator=(const ContentFolder&) = delete;
  ~ContentFolder();

  // Opens the entry `name` (one name, never a path) for reading, without following a link;
  // fails unless it is the regular file `identity`.
  Expected<ContentFile> open_file(const std::string& name, FileIdentity identity) const;

 private:
  ContentFolder(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  std::intptr_t handle_ = -1;  // where the system opens files relative to a folder
  std::string path_;           // where it does not
};

}  // namespace brivantor::platform

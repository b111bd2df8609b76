#pragma once

// A file that the user named by its path. Links on the way are followed, since naming the file is
// the point; what is read must still be a regular file, so a FIFO or device never hangs a call.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace brivantor::platform {

// The size the file's metadata gives, or the system's words for why it cannot be read.
struct NamedFileSize {
  std::optional<std::uint64_t> size;
  std::string error;
};
NamedFileSize named_file_size(const std::string& path);

bool named_file_exists(const std::string& path);

class NamedFile {
 public:
  // Nothing, with the system's words in `error`, when it cannot be opened or is no regular file.
  static std::optional<NamedFile> open(const std::string& path, std::string& error);
  NamedFile(NamedFile&& other) noexcept;
  NamedFile& operator=(NamedFile&& other) noexcept;
  NamedFile(const NamedFile&) = delete;
  NamedFile& operator=(const NamedFile&) = delete;
  ~NamedFile();

  std::uint64_t size() const { return size_; }
  // Bytes read into `buffer`; 0 at the end; nothing when the read fails.
  std::optional<std::size_t> read(char* buffer, std::size_t capacity);

 private:
  NamedFile(int handle, std::uint64_t size) : handle_(handle), size_(size) {}
  int handle_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace brivantor::platform

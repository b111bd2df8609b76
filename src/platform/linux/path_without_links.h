#pragma once

#include <string>

namespace brivantor::platform::linux_side {

// The folder that holds the last name of a path, reached one name at a time without following
// a link: a folder of the path swapped for a link cannot send the caller elsewhere.
class ParentFolder {
 public:
  static ParentFolder open(const std::string& path);
  ParentFolder(ParentFolder&& other) noexcept;
  ParentFolder(const ParentFolder&) = delete;
  ParentFolder& operator=(const ParentFolder&) = delete;
  ParentFolder& operator=(ParentFolder&&) = delete;
  ~ParentFolder();

  bool ok() const { return handle_ >= 0; }
  int handle() const { return handle_; }
  // The last name; empty when the path names the root or ends in a slash (a folder).
  const std::string& name() const { return name_; }
  // When not ok: the system's error, and whether a link on the way was what stopped it.
  int error() const { return error_; }
  bool stopped_at_link() const { return stopped_at_link_; }

 private:
  ParentFolder() = default;
  int handle_ = -1;
  std::string name_;
  int error_ = 0;
  bool stopped_at_link_ = false;
};

}  // namespace brivantor::platform::linux_side

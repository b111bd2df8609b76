#pragma once

// A folder shown to a library that loads a whole folder by path (the signature engine), holding
// only the regular files of the real one. Each file is opened first, without following a link
// and without blocking, and appears in a new private folder as a link to that open descriptor:
// the library reads exactly the files that were checked, whatever the real folder holds by then,
// and a FIFO, device or link named like one of its files never reaches it.

#include <cstddef>
#include <string>
#include <vector>

#include "core/expected.h"

namespace brivantor::platform {

class CheckedFolderView {
 public:
  // Fails with the system's words when the folder cannot be listed or the view not made, or
  // when it holds more than `most_files` regular files.
  static Expected<CheckedFolderView> open(const std::string& folder, std::size_t most_files);

  CheckedFolderView(CheckedFolderView&& other) noexcept;
  CheckedFolderView& operator=(CheckedFolderView&& other) = delete;
  CheckedFolderView(const CheckedFolderView&) = delete;
  CheckedFolderView& operator=(const CheckedFolderView&) = delete;
  // Removes the view and closes the files; the real folder is never touched.
  ~CheckedFolderView();

  // Valid while this object lives, and only in this process.
  const std::string& path() const { return path_; }
  // Entries left out: links, folders, FIFOs, sockets, devices and files that could not be opened.
  const std::vector<std::string>& passed_over() const { return passed_over_; }

 private:
  CheckedFolderView() = default;
  std::string path_;
  std::vector<std::string> names_;
  std::vector<int> descriptors_;
  std::vector<std::string> passed_over_;
};

}  // namespace brivantor::platform

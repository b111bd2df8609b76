// No library of this build loads a folder by path (there is no Windows build of the signature
// engine), so the view is never made here.

#include "platform/checked_folder.h"

#include <utility>

namespace brivantor::platform {

Expected<CheckedFolderView> CheckedFolderView::open(const std::string& folder, std::size_t) {
  return Expected<CheckedFolderView>::failure(folder + ": not available in this build");
}

CheckedFolderView::CheckedFolderView(CheckedFolderView&& other) noexcept
    : path_(std::move(other.path_)),
      names_(std::move(other.names_)),
      descriptors_(std::move(other.descriptors_)),
      passed_over_(std::move(other.passed_over_)) {
  other.path_.clear();
}

CheckedFolderView::~CheckedFolderView() = default;

}  // namespace brivantor::platform

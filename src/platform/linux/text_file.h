#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace brivantor::platform::linux_side {

// The whole content of a regular file, up to `limit` bytes (kernel texts report a size of 0, so
// the size is never trusted). FIFOs, devices and folders are refused without blocking on them.
std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit);

}  // namespace brivantor::platform::linux_side

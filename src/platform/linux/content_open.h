#pragma once

// How a file met by a walk is opened to read its content, shared by the one-by-one and the
// batched ways.

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/file_identity.h"

namespace brivantor::platform::linux_side {

// Never through a link at the last step, never waiting on a FIFO, never taking a terminal.
inline constexpr int kContentOpenFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Why an opened file is not the regular file `identity` that the walk met; nullptr when it is.
const char* refusal_of(const struct stat& info, FileIdentity identity);

}  // namespace brivantor::platform::linux_side

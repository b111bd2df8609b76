#pragma once

// The quarantined form of a file: a header carrying a fresh random key, then the content XORed
// with that key's ChaCha20 keystream. Nothing of the original bytes shows, so neither this
// scanner nor any other recognises it, and the file is self-contained: the key lives beside the
// content, not in the record, so a damaged record never makes the content unrecoverable.

#include <cstdint>
#include <memory>
#include <string>

#include "core/expected.h"
#include "platform/file_handles.h"
#include "platform/sha256.h"

namespace brivantor {

struct ContentDigest {
  std::string sha256;      // of the plain content
  std::uint64_t size = 0;  // of the plain content
};

// Writes the inert form of `plain` into `inert` (header first).
Expected<ContentDigest> write_inert(platform::OpenFile& plain, platform::OpenFile& inert);

// Reads an inert file back; writes the plain content to `plain` when given, and digests it.
Expected<ContentDigest> read_inert(platform::OpenFile& inert, platform::OpenFile* plain);

// Reads an inert file back into `plain`, in memory only (for a scan of what was set aside, which
// must never leave a plain copy on disk); fails past `most_bytes`.
Expected<ContentDigest> read_inert_content(platform::OpenFile& inert, std::uint64_t most_bytes,
                                           std::string& plain);

}  // namespace brivantor

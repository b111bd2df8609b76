#pragma once

// ncdu's JSON export format, version 1.2: [1, 2, {metadata}, folder], where a folder is an array
// whose first member describes the folder itself and whose other members are its entries (an
// array for a subfolder, an object for anything else). Each entry holds its own sizes; a folder's
// total is what its entries add up to. Names are the files' own bytes, not always UTF-8.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/disk_map/map_tree.h"
#include "core/expected.h"

namespace brivantor {

// Writes `tree` (named `root_path`, an absolute path) to `out` in pieces; false as soon as `out`
// answers false. A folder's own size is what its total holds beyond the entries written, so
// folders whose children were not kept, and entries folded into "…", still add up to the same
// totals in ncdu.
bool write_ncdu(const MapNode& tree, std::string_view root_path, std::int64_t timestamp,
                const std::function<bool(std::string_view)>& out);

// Bytes read into the buffer, 0 at the end, nullopt when reading failed.
using ByteSource = std::function<std::optional<std::size_t>(char* buffer, std::size_t capacity)>;

// What an export file may hold at most: a file past these is refused, never half read.
struct NcduReadLimits {
  std::uint64_t entries = 20'000'000;
  std::uint32_t depth = 4;      // levels of children kept in the tree read
  std::uint32_t children = 24;  // largest children kept per folder
};

struct ImportedMap {
  std::string root_path;  // as the file names its top folder: shown, never acted on
  MapNode tree;
  std::uint64_t unreadable = 0;  // folders the scan that wrote the file could not read
  std::uint64_t entries = 0;
  std::string program;                    // the metadata's progname, when given
  std::optional<std::int64_t> timestamp;  // the metadata's timestamp, when given
};

// Reads an export file. Everything in it is checked: the format and its version, every name (no
// "/", no NUL, not "." or "..", bounded length), every size (a whole number a disk can hold) and
// the number of entries. Folders deeper than the levels a map holds are summed into the deepest
// one kept, so no nesting costs more than a counter. Hard links (hlnkc with dev and ino) count
// once, as ncdu counts them.
Expected<ImportedMap> read_ncdu(const ByteSource& source, const NcduReadLimits& limits);

}  // namespace brivantor

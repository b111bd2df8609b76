#pragma once

// gzip and zstd, from the libraries this build links (none on Windows).

#include "commands/disk_map/map_packing.h"

namespace brivantor {

Expected<std::string> pack_with_library(MapPacking packing, const MapProducer& produce);
Expected<ByteSource> unpack_with_library(MapPacking packing, ByteSource raw);

}  // namespace brivantor

#pragma once

// Export files as ncdu reads them: plain JSON, or packed with gzip or zstd (what `zcat` and
// `zstdcat` unpack before ncdu -f reads them from its input).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "commands/disk_map/ncdu_format.h"
#include "core/expected.h"

namespace brivantor {

enum class MapPacking { Plain, Gzip, Zstd };

// By the name the person gives the file written: ".gz" or ".zst" at its end packs it.
MapPacking packing_for_name(std::string_view path);
// By the file's first bytes, whatever it is called: a file read is never judged by its name.
MapPacking packing_of_start(std::string_view first_bytes);

// The bytes `produce` hands to its sink, packed. A failure when this build cannot pack that way
// or `produce` answers false.
using MapProducer = std::function<bool(const std::function<bool(std::string_view)>& sink)>;
Expected<std::string> packed(MapPacking packing, const MapProducer& produce);

// `raw` unpacked as it is read; reading fails past `largest` unpacked bytes, so a small file that
// unpacks to a flood is stopped at the bound.
Expected<ByteSource> unpacked(MapPacking packing, ByteSource raw, std::uint64_t largest);

}  // namespace brivantor

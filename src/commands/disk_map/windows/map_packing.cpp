#include "commands/disk_map/map_packing_library.h"

namespace brivantor {
namespace {

constexpr const char* kNoPacking =
    "Cette version ne lit ni n'écrit les fichiers compressés (gzip, zstd) : utilisez un fichier "
    ".json";

}  // namespace

Expected<std::string> pack_with_library(MapPacking, const MapProducer&) {
  return Expected<std::string>::failure(ErrorCode::Unsupported, kNoPacking);
}

Expected<ByteSource> unpack_with_library(MapPacking, ByteSource) {
  return Expected<ByteSource>::failure(ErrorCode::Unsupported, kNoPacking);
}

}  // namespace brivantor

#include "commands/disk_map/map_packing.h"

#include <memory>

#include "commands/disk_map/map_packing_library.h"

namespace brivantor {
namespace {

ByteSource bounded(ByteSource source, std::uint64_t largest) {
  auto total = std::make_shared<std::uint64_t>(0);
  return [source = std::move(source), total, largest](
             char* buffer, std::size_t capacity) -> std::optional<std::size_t> {
    const auto got = source(buffer, capacity);
    if (!got) return std::nullopt;
    *total += *got;
    if (*total > largest) return std::nullopt;
    return got;
  };
}

}  // namespace

MapPacking packing_for_name(std::string_view path) {
  if (path.ends_with(".gz")) return MapPacking::Gzip;
  if (path.ends_with(".zst")) return MapPacking::Zstd;
  return MapPacking::Plain;
}

MapPacking packing_of_start(std::string_view first_bytes) {
  if (first_bytes.starts_with("\x1f\x8b")) return MapPacking::Gzip;
  if (first_bytes.starts_with("\x28\xb5\x2f\xfd")) return MapPacking::Zstd;
  return MapPacking::Plain;
}

Expected<std::string> packed(MapPacking packing, const MapProducer& produce) {
  if (packing != MapPacking::Plain) return pack_with_library(packing, produce);
  std::string out;
  const bool produced = produce([&out](std::string_view piece) {
    out.append(piece);
    return true;
  });
  if (!produced) return Expected<std::string>::failure("Écriture de l'export interrompue");
  return out;
}

Expected<ByteSource> unpacked(MapPacking packing, ByteSource raw, std::uint64_t largest) {
  if (packing == MapPacking::Plain) return bounded(std::move(raw), largest);
  auto source = unpack_with_library(packing, std::move(raw));
  if (!source) return source;
  return bounded(std::move(*source), largest);
}

}  // namespace brivantor

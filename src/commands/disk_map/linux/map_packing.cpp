#include <zlib.h>
#include <zstd.h>

#include <array>
#include <memory>

#include "commands/disk_map/map_packing_library.h"

namespace brivantor {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
// A zstd frame may ask for a window of up to 2 GiB; an export never needs more than this.
constexpr int kLargestZstdWindowLog = 27;

const char* kPackFailed = "Compression de l'export impossible";

Expected<std::string> gzip_packed(const MapProducer& produce) {
  z_stream stream{};
  // 15 + 16: a gzip header and trailer around the deflate stream, as gzip writes.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return Expected<std::string>::failure(kPackFailed);
  }
  std::string out;
  std::array<char, kChunk> buffer{};
  auto pump = [&](std::string_view piece, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    stream.avail_in = static_cast<uInt>(piece.size());
    int status = Z_OK;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_out = static_cast<uInt>(buffer.size());
      status = deflate(&stream, flush);
      if (status == Z_STREAM_ERROR) return false;
      out.append(buffer.data(), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    return true;
  };
  const bool produced = produce([&](std::string_view piece) { return pump(piece, Z_NO_FLUSH); });
  const bool finished = produced && pump({}, Z_FINISH);
  deflateEnd(&stream);
  if (!finished) return Expected<std::string>::failure(kPackFailed);
  return out;
}

Expected<std::string> zstd_packed(const MapProducer& produce) {
  std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), ZSTD_freeCCtx);
  if (!context) return Expected<std::string>::failure(kPackFailed);
  std::string out;
  std::array<char, kChunk> buffer{};
  auto pump = [&](std::string_view piece, ZSTD_EndDirective mode) {
    ZSTD_inBuffer in{piece.data(), piece.size(), 0};
    for (;;) {
      ZSTD_outBuffer target{buffer.data(), buffer.size(), 0};
      const std::size_t left = ZSTD_compressStream2(context.get(), &target, &in, mode);
      if (ZSTD_isError(left)) return false;
      out.append(buffer.data(), target.pos);
      const bool done = mode == ZSTD_e_end ? left == 0 : in.pos == in.size;
      if (done) return true;
    }
  };
  const bool produced =
      produce([&](std::string_view piece) { return pump(piece, ZSTD_e_continue); });
  if (!produced || !pump({}, ZSTD_e_end)) return Expected<std::string>::failure(kPackFailed);
  return out;
}

// Reads `raw` into a buffer of its own and unpacks from it as the reader asks for bytes.
struct GzipSource {
  ByteSource raw;
  z_stream stream{};
  std::array<char, kChunk> input{};
  bool raw_ended = false;
  bool ready = false;

  GzipSource(ByteSource source) : raw(std::move(source)) {
    // 15 + 32: a gzip or zlib header, told apart by the stream itself.
    ready = inflateInit2(&stream, 15 + 32) == Z_OK;
  }
  ~GzipSource() {
    if (ready) inflateEnd(&stream);
  }
  GzipSource(const GzipSource&) = delete;
  GzipSource& operator=(const GzipSource&) = delete;

  std::optional<std::size_t> read(char* buffer, std::size_t capacity) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = static_cast<uInt>(capacity);
    while (stream.avail_out == capacity) {
      if (stream.avail_in == 0) {
        if (raw_ended) return 0;
        const auto got = raw(input.data(), input.size());
        if (!got) return std::nullopt;
        if (*got == 0) {
          raw_ended = true;
          // A stream cut short is damaged, never a shorter map.
          return stream.total_in == 0 ? std::optional<std::size_t>(0) : std::nullopt;
        }
        stream.next_in = reinterpret_cast<Bytef*>(input.data());
        stream.avail_in = static_cast<uInt>(*got);
      }
      const int status = inflate(&stream, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        // gzip allows members one after the other; what follows the last one ends the file.
        const std::size_t produced = capacity - stream.avail_out;
        if (stream.avail_in == 0) {
          const auto got = raw(input.data(), input.size());
          if (!got) return std::nullopt;
          if (*got == 0) {
            raw_ended = true;
            return produced;
          }
          stream.next_in = reinterpret_cast<Bytef*>(input.data());
          stream.avail_in = static_cast<uInt>(*got);
        }
        if (inflateReset(&stream) != Z_OK) return std::nullopt;
        if (produced > 0) return produced;
        continue;
      }
      if (status != Z_OK && status != Z_BUF_ERROR) return std::nullopt;
    }
    return capacity - stream.avail_out;
  }
};

struct ZstdSource {
  ByteSource raw;
  std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context{ZSTD_createDCtx(), ZSTD_freeDCtx};
  std::array<char, kChunk> input{};
  ZSTD_inBuffer in{nullptr, 0, 0};
  std::size_t frame_left = 0;  // 0 between frames
  bool raw_ended = false;

  explicit ZstdSource(ByteSource source) : raw(std::move(source)) {
    if (context) ZSTD_DCtx_setParameter(context.get(), ZSTD_d_windowLogMax, kLargestZstdWindowLog);
  }

  std::optional<std::size_t> read(char* buffer, std::size_t capacity) {
    if (!context) return std::nullopt;
    ZSTD_outBuffer out{buffer, capacity, 0};
    while (out.pos == 0) {
      if (in.pos == in.size) {
        if (raw_ended) return frame_left == 0 ? std::optional<std::size_t>(0) : std::nullopt;
        const auto got = raw(input.data(), input.size());
        if (!got) return std::nullopt;
        if (*got == 0) {
          raw_ended = true;
          continue;
        }
        in = ZSTD_inBuffer{input.data(), *got, 0};
      }
      frame_left = ZSTD_decompressStream(context.get(), &out, &in);
      if (ZSTD_isError(frame_left)) return std::nullopt;
    }
    return out.pos;
  }
};

}  // namespace

Expected<std::string> pack_with_library(MapPacking packing, const MapProducer& produce) {
  return packing == MapPacking::Gzip ? gzip_packed(produce) : zstd_packed(produce);
}

Expected<ByteSource> unpack_with_library(MapPacking packing, ByteSource raw) {
  if (packing == MapPacking::Gzip) {
    auto source = std::make_shared<GzipSource>(std::move(raw));
    if (!source->ready) return Expected<ByteSource>::failure("Décompression impossible");
    return ByteSource(
        [source](char* buffer, std::size_t capacity) { return source->read(buffer, capacity); });
  }
  auto source = std::make_shared<ZstdSource>(std::move(raw));
  return ByteSource(
      [source](char* buffer, std::size_t capacity) { return source->read(buffer, capacity); });
}

}  // namespace brivantor

#include "shell/page_files.h"

#include <brotli/decode.h>

namespace brivantor {

const PageFile* find_page_file(std::string_view request_path) {
  if (request_path.empty() || request_path == "/") request_path = "/index.html";
  for (const PageFile& file : page_files()) {
    if (file.path == request_path) return &file;
  }
  return nullptr;
}

std::optional<std::string> decompress(const PageFile& file) {
  std::string raw(file.raw_size, '\0');
  std::size_t decoded_size = raw.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(file.compressed_size, file.compressed, &decoded_size,
                              reinterpret_cast<std::uint8_t*>(raw.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != file.raw_size) return std::nullopt;
  return raw;
}

}  // namespace brivantor

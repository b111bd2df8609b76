#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brivantor {

// One file of the built page, compiled into the program Brotli-compressed.
struct PageFile {
  std::string_view path;  // "/index.html", "/assets/index-3f2a.js", ...
  const unsigned char* compressed;
  std::size_t compressed_size;
  std::size_t raw_size;
  std::string_view mime_type;
};

// The table generated at build time from the page's build output.
std::span<const PageFile> page_files();

// The file served for a request path; "/" is the page itself.
const PageFile* find_page_file(std::string_view request_path);

// The file's original bytes, or nothing when the compressed data does not decode to its size.
std::optional<std::string> decompress(const PageFile& file);

}  // namespace brivantor

// The first bytes of a file named like a signature database, as the folder choice reads them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/clamav_scanner/signature_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)brivantor::parse_database_header(text);
  // A real header is the first line padded with spaces to the header's size.
  std::string padded(text.substr(0, brivantor::kDatabaseHeaderSize));
  padded.resize(brivantor::kDatabaseHeaderSize, ' ');
  if (const auto header = brivantor::parse_database_header(padded)) {
    if (header->built_at < 0) __builtin_trap();
  }
  (void)brivantor::is_signature_file_name(std::string(text.substr(0, 255)));
  return 0;
}

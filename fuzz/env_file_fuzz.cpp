// A .env file's text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "env_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto content =
      brivantor::parse_env_text(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [name, value] : content.assignments) {
    // Names and values reach the environment as C strings: a NUL would cut them.
    if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos) {
      __builtin_trap();
    }
  }
  return 0;
}

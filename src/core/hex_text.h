#pragma once

#include <cstddef>
#include <string>

namespace brivantor {

// Lower-case hexadecimal text of `size` bytes.
std::string hex_text(const unsigned char* bytes, std::size_t size);

}  // namespace brivantor

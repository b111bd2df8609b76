# Writes a C++ source holding one file's bytes as `SYMBOL` (with `SYMBOL_size`).
# Usage: cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -P embed_file.cmake
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(SIZE ${INPUT} size)
file(WRITE ${OUTPUT} "// Generated from ${INPUT} at build time; do not edit.
#include <cstddef>

namespace brivantor {

extern const unsigned char ${SYMBOL}[] = {${bytes}};
extern const std::size_t ${SYMBOL}_size = ${size};

}  // namespace brivantor
")

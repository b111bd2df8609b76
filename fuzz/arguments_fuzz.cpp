// One argument object as a caller sends it: read, decoded against every argument type, written.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/args.h"
#include "core/json_reader.h"

using namespace brivantor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const JsonRead read = read_json(text, "id");
  if (!read.value) return 0;
  static const std::vector<ArgSpec> specs = {
      {"rootPath", ArgType::Text},
      {"limit", ArgType::U32},
      {"recursive", ArgType::Boolean},
      {"paths", ArgType::TextList},
      {"smartScan", ArgType::Boolean, false},
      {"databasePath", ArgType::Text, false},
  };
  const DecodeResult decoded = decode_args("fuzz_cmd", specs, *read.value);
  if (!decoded.error) {
    (void)decoded.args.text("rootPath");
    (void)decoded.args.u32("limit");
    (void)decoded.args.texts("paths");
    (void)decoded.args.optional_text("databasePath");
  }
  (void)json_text(*read.value);
  return 0;
}

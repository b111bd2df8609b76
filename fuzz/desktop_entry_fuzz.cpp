// An autostart desktop entry's text and file name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/desktop_entry.h"

using namespace brivantor::platform::linux_side;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parse_desktop_entry(text);
  // Switching an entry off must leave it switched off when read back.
  if (!parse_desktop_entry(with_hidden_mark(text)).hidden) __builtin_trap();
  if (const auto name = autostart_name(text)) (void)is_plain_entry_name(*name);
  return 0;
}

#include "core/error_code.h"

namespace brivantor {

std::optional<ErrorCode> error_code_named(std::string_view name) {
  for (const auto& [code, known] : error_code_detail::kNames) {
    if (known == name) return code;
  }
  return std::nullopt;
}

}  // namespace brivantor

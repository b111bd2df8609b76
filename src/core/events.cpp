#include "core/events.h"

namespace brivantor {

void emit(EventSink& window, std::string_view name, const Json& payload) noexcept {
  try {
    window.send(name, payload);
  } catch (...) {
    // Events are best effort by design.
  }
}

}  // namespace brivantor

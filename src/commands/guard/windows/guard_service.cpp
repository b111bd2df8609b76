#include "commands/guard/guard.h"
#include "core/console.h"

namespace brivantor {

// Watching folders and the signature engine are not built for Windows yet.
int run_guard(const GuardOptions&, const GuardPolicy&) {
  console::error("brivantor guard: not supported on this system yet");
  return 2;
}

}  // namespace brivantor

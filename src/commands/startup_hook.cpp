#include "commands/startup_hook.h"

namespace brivantor {

void run_startup_hook(Runtime& runtime) {
  // The background signature task (load the engine, then update the signatures every day) is
  // started here as one runtime task once the signature engine exists.
  (void)runtime;
}

}  // namespace brivantor

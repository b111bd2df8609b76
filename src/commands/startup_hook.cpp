#include "commands/startup_hook.h"

#include "commands/clamav_scanner/clamav_scanner.h"

namespace brivantor {

void run_startup_hook(Runtime& runtime) {
  // Loads the signature engine, then keeps the signatures current; the window never waits for it.
  start_background_signature_task(runtime);
}

}  // namespace brivantor

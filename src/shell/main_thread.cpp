#include "shell/main_thread.h"

#include <glib.h>

namespace brivantor {

void claim_main_thread() {
  // g_main_context_invoke runs work at once on the calling thread whenever no thread owns the
  // default context, as before the event loop starts. Owning it from the start (and never
  // releasing it: the process ends with the window) sends every worker's work to the queue.
  g_main_context_acquire(g_main_context_default());
}

void run_on_main_thread(std::function<void()> work) {
  auto* held = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace brivantor

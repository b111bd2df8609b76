#pragma once

#include <functional>

namespace brivantor {

// Runs `work` on the main thread, the only one allowed to touch GTK and WebKit. Safe from any
// thread; work handed over from one thread runs in the order it was handed over. Called on the
// main thread it runs at once.
void run_on_main_thread(std::function<void()> work);

}  // namespace brivantor

#pragma once

#include <functional>

namespace brivantor {

// Makes the calling thread the main thread for good: the one that runs GTK and WebKit. Call it
// first thing; before this, work handed over from a worker could run on that worker.
void claim_main_thread();

// Runs `work` on the main thread, the only one allowed to touch GTK and WebKit. Safe from any
// thread; work handed over from one thread runs in the order it was handed over. Called on the
// main thread it runs at once.
void run_on_main_thread(std::function<void()> work);

}  // namespace brivantor

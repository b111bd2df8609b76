#pragma once

// One command call through the same surface that serves the window, waited for by the caller.

#include <future>
#include <string_view>

#include "core/command_surface.h"

namespace brivantor::cli {

// Starts the call; `events` must outlive it.
std::future<Answer> start_call(const CommandSurface& surface, std::string_view name, Json args,
                               EventSink& events);

Answer call_and_wait(const CommandSurface& surface, std::string_view name,
                     Json args = Json::object());

}  // namespace brivantor::cli

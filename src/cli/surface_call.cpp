#include "cli/surface_call.h"

#include <memory>

namespace brivantor::cli {

std::future<Answer> start_call(const CommandSurface& surface, std::string_view name, Json args,
                               EventSink& events) {
  auto answered = std::make_shared<std::promise<Answer>>();
  auto future = answered->get_future();
  surface.call(name, std::move(args), events,
               [answered](Answer answer) { answered->set_value(std::move(answer)); });
  return future;
}

Answer call_and_wait(const CommandSurface& surface, std::string_view name, Json args) {
  NoEvents quiet;
  return start_call(surface, name, std::move(args), quiet).get();
}

}  // namespace brivantor::cli

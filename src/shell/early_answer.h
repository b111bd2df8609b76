#pragma once

// One call started by the window before the page can ask for it: the dashboard's disk figures
// are then computed while the web processes start and the page's script loads, and the page's
// first identical call takes that answer instead of starting the work only then.

#include <memory>
#include <string>

#include "core/command_surface.h"
#include "core/events.h"
#include "core/json.h"

namespace brivantor {

class EarlyAnswer {
 public:
  // Starts `name` with no arguments at once. `surface` and `window` outlive the object.
  EarlyAnswer(const CommandSurface& surface, EventSink& window, std::string name);

  // Hands the early answer to `reply` when this is the first call of that command with no
  // arguments (at once if it has come, else when it comes) and returns true; false otherwise,
  // and the caller runs the call as usual.
  bool claim(const std::string& name, const Json& args, Reply reply);

 private:
  struct Shared;
  std::string name_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace brivantor

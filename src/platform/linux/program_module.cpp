#include <dlfcn.h>

#include <cstdlib>

#include "platform/processes.h"

namespace brivantor::platform {

ModuleEntry load_module_entry(const std::string& path, const std::string& name) {
  ModuleEntry found;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    found.error = reason != nullptr ? reason : "the module cannot be loaded";
    return found;
  }
  found.loaded = true;
  found.address = dlsym(handle, name.c_str());
  if (found.address == nullptr) found.error = "no entry named " + name;
  return found;
}

bool set_environment_variable(const std::string& name, const std::string& value, bool replace) {
  return setenv(name.c_str(), value.c_str(), replace ? 1 : 0) == 0;
}

}  // namespace brivantor::platform

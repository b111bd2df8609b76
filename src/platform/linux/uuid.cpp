#include "platform/uuid.h"

#include <uuid/uuid.h>

namespace brivantor::platform {

std::string random_uuid() {
  uuid_t value;
  uuid_generate_random(value);
  char text[37];
  uuid_unparse_lower(value, text);
  return std::string(text, 36);
}

}  // namespace brivantor::platform

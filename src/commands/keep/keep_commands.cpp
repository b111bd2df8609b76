#include "commands/keep/keep_commands.h"

#include "commands/keep/keep_list.h"
#include "core/json.h"

namespace brivantor {
namespace {

Json list_json(const KeepList& list) {
  return Json{{"entries", list.entries},
              {"warning", list.warning ? Json(*list.warning) : Json(nullptr)}};
}

}  // namespace

Answer get_keep_list() { return Answer::ok(list_json(read_keep_list())); }

Answer set_keep_list(const std::vector<std::string>& entries) {
  const auto checked = checked_keep_entries(entries);
  if (!checked) return Answer::fail(checked);
  if (const Status saved = save_keep_list(*checked); !saved) return Answer::fail(saved);
  return get_keep_list();
}

}  // namespace brivantor

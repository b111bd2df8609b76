#include "commands/keep/keep_commands.h"

#include "commands/keep/keep_list.h"
#include "core/json.h"

namespace brivantor {
namespace {

Json list_json(const KeepList& list) {
  return Json{{"entries", list.entries},
              {"warning", list.warning ? Json(*list.warning) : Json(nullptr)},
              {"damaged", list.keep_everything}};
}

}  // namespace

Answer get_keep_list() { return Answer::ok(list_json(read_keep_list())); }

Answer set_keep_list(const std::vector<std::string>& entries) {
  // Saving over a damaged list would lose what it held without the person deciding so.
  if (keep_list_damaged()) {
    const std::string file = escape_path(keep_list_file().value_or(""));
    return Answer::fail(ErrorCode::Failed,
                        "La liste « Toujours conserver » " + file +
                            " est endommagée : réparez-la ou remettez-la à zéro",
                        {file});
  }
  const auto checked = checked_keep_entries(entries);
  if (!checked) return Answer::fail(checked);
  if (const Status saved = save_keep_list(*checked); !saved) return Answer::fail(saved);
  return get_keep_list();
}

Answer reset_keep_list_answer() {
  const auto reset = reset_keep_list();
  if (!reset) return Answer::fail(reset);
  Json answer = list_json(read_keep_list());
  answer["was_damaged"] = reset->was_damaged;
  answer["saved_aside"] =
      reset->saved_aside ? Json(escape_path(*reset->saved_aside)) : Json(nullptr);
  return Answer::ok(std::move(answer));
}

}  // namespace brivantor

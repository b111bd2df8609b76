#include "commands/schedule/schedule.h"

namespace brivantor {

// Windows schedules runs with its Task Scheduler, which is not built yet.
Answer add_schedule(const ScheduleRequest&) {
  return Answer::fail(ErrorCode::Unsupported, "Planification non prise en charge sur ce système");
}
Answer list_schedules() { return Answer::ok(Json::array()); }
Answer remove_schedule(const std::string&) {
  return Answer::fail(ErrorCode::Unsupported, "Planification non prise en charge sur ce système");
}

}  // namespace brivantor

#pragma once

// What kind of failure an answer is, for the callers that must tell failures apart (the command
// line's words in the person's language, a stop told from an error). The answer's text stays the
// command's own words; a code never depends on them.

#include <optional>
#include <string_view>
#include <utility>

namespace brivantor {

enum class ErrorCode {
  Failed,              // nothing finer to say: the text says it
  InvalidArgument,     // the call's arguments are refused
  NotFound,            // what the call names is not there
  Cancelled,           // stopped on request
  Kept,                // the path is on the keep list
  HomeUnknown,         // the home folder cannot be found
  ConfigUnknown,       // the configuration folder cannot be found
  WriteFailed,         // a file of ours could not be written
  RemoveFailed,        // a file of ours could not be removed
  Unsupported,         // not available on this system or in this build
  EngineNotReady,      // the signature engine is not loaded yet
  SignaturesFailed,    // the signatures could not be loaded
  ScheduleUnknown,     // no schedule has that name
  ScheduleTarget,      // a scheduled scan's target is not quick, full or an absolute path
  ScheduleUnwritable,  // a path a unit file cannot hold
  UnitsNotActive,      // units written, no user service manager to start them
  TimerNotEnabled,     // units written, the manager refused to start the timer
  TooLarge,            // a file above the engine's size limit, passed over on purpose
  Unreadable,          // a file that could not be opened or read
  OwnFile,             // one of the program's own files, never acted on
  KeptChanged,         // the copy that stays changed or went while its duplicates were acted on
  CleanerUnknown,      // no cleaner definition or row has that name
};

namespace error_code_detail {
// Names are read by other programs and the page: a name, once given, never changes.
inline constexpr std::pair<ErrorCode, std::string_view> kNames[] = {
    {ErrorCode::Failed, "failed"},
    {ErrorCode::InvalidArgument, "invalid_argument"},
    {ErrorCode::NotFound, "not_found"},
    {ErrorCode::Cancelled, "cancelled"},
    {ErrorCode::Kept, "kept"},
    {ErrorCode::HomeUnknown, "home_unknown"},
    {ErrorCode::ConfigUnknown, "config_unknown"},
    {ErrorCode::WriteFailed, "write_failed"},
    {ErrorCode::RemoveFailed, "remove_failed"},
    {ErrorCode::Unsupported, "unsupported"},
    {ErrorCode::EngineNotReady, "engine_not_ready"},
    {ErrorCode::SignaturesFailed, "signatures_failed"},
    {ErrorCode::ScheduleUnknown, "schedule_unknown"},
    {ErrorCode::ScheduleTarget, "schedule_target"},
    {ErrorCode::ScheduleUnwritable, "schedule_unwritable"},
    {ErrorCode::UnitsNotActive, "units_not_active"},
    {ErrorCode::TimerNotEnabled, "timer_not_enabled"},
    {ErrorCode::TooLarge, "too_large"},
    {ErrorCode::Unreadable, "unreadable"},
    {ErrorCode::OwnFile, "own_file"},
    {ErrorCode::KeptChanged, "kept_changed"},
    {ErrorCode::CleanerUnknown, "cleaner_unknown"},
};

}  // namespace error_code_detail

// The code's stable name ("not_found"), the one machine-read outputs and the page use.
constexpr std::string_view error_code_name(ErrorCode code) {
  for (const auto& [known, name] : error_code_detail::kNames) {
    if (known == code) return name;
  }
  return "failed";
}

// The code a stable name stands for.
std::optional<ErrorCode> error_code_named(std::string_view name);

}  // namespace brivantor

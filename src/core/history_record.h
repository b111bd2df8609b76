#pragma once

// What the history keeps of one run: plain data, so that a command's row can say how its calls are
// recorded without the core knowing where the history lives (src/commands/history).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brivantor {

// The kinds of work the history keeps a record of; None for every other command.
// A move to the Trash is a kind of its own: unlike a deletion, it can be undone and frees nothing
// until the Trash is emptied.
enum class HistoryKind { None, Scan, Clean, Delete, Quarantine, Restore, Allow, Trash };

// The kinds as records and the history's filter name them, in that order (None left out).
inline constexpr std::array<std::string_view, 7> kHistoryKindKeys{
    "scan", "clean", "delete", "quarantine", "restore", "allow", "trash"};

// The empty text for None.
constexpr std::string_view history_kind_key(HistoryKind kind) {
  return kind == HistoryKind::None ? std::string_view{}
                                   : kHistoryKindKeys[static_cast<std::size_t>(kind) - 1];
}

struct HistoryDetection {
  std::string name;
  std::string path;  // as answers write paths
};

struct HistoryAction {
  std::string action;   // "delete", "quarantine", "restore", "allow", ...
  std::string path;     // as answers write paths
  std::string outcome;  // "done", "failed", "kept", ...
  std::string error;    // the reason when it failed
};

struct HistoryRecord {
  std::string started;  // RFC 3339, UTC
  std::string ended;
  std::string kind;     // history_kind_key()
  std::string who;      // kByWindow, kByCommandLine, kBySchedule, kByGuard
  std::string command;  // the command or run that did the work
  std::vector<std::string> roots;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::vector<HistoryDetection> detections;
  std::vector<HistoryAction> actions;
  std::vector<std::string> errors;
};

}  // namespace brivantor

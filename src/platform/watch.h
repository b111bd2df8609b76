#pragma once

// Watching folders for files that are finished: written and closed, moved in, or given a new name
// (a hard link). Only the named folders themselves are watched, not the folders below them.

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "core/expected.h"

namespace brivantor::platform {

enum class WatchEventKind {
  FileFinished,  // `name` was closed after writing, or moved into `folder`
  NameAdded,     // `name` appeared: a file being created, or a new name of an existing file
  Overflow,      // the system dropped events: whatever happened in `folder` is unknown
  FolderGone,    // `folder` was removed or moved away; it is no longer watched
};

struct WatchEvent {
  WatchEventKind kind = WatchEventKind::FileFinished;
  std::string folder;  // the folder watched, as `add` answered it
  std::string name;    // empty for the folder's own events
};

class FolderWatch {
 public:
  // Fails with the system's reason (no watch support, too many watches).
  static Expected<std::unique_ptr<FolderWatch>> create();
  virtual ~FolderWatch() = default;

  // Watches `folder`: resolved once to the folder it really is (no link left in the path), and
  // that very folder is watched even if a name on the way is swapped meanwhile. Answers the path
  // watched, which events then carry. After an Overflow every folder counts as changed.
  virtual Expected<std::string> add(const std::string& folder) = 0;
  // `folder` as `add` answered it.
  virtual void remove(const std::string& folder) = 0;

  // Waits for events without spinning; `timeout_ms` < 0 waits until there are some or `wake` is
  // called. An empty answer: woken or timed out.
  virtual std::vector<WatchEvent> wait(int timeout_ms) = 0;

  // Ends a `wait` from another thread or a signal handler.
  virtual void wake() = 0;
};

// Makes SIGTERM, SIGINT and SIGHUP wake `watch` and set `stop`; the process then ends its loop
// itself. `watch` and `stop` must outlive the process's use of them.
void wake_on_termination(FolderWatch& watch, volatile std::sig_atomic_t& stop);

}  // namespace brivantor::platform

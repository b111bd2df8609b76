#pragma once

// The guard's work list: files to scan and folders to look through again. It holds at most a
// bound of files; past it, a file's folder is marked to be looked through instead, so a burst
// costs a bounded amount of memory and loses no file.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace brivantor {

struct GuardWork {
  std::string path;  // the file, or the folder when `whole_folder`
  bool whole_folder = false;
  // Only a new name was seen: a file being created (empty so far) has its close-write to come.
  bool name_added_only = false;
};

class GuardQueue {
 public:
  explicit GuardQueue(std::size_t most_files) : most_files_(most_files) {}

  // A file already waiting is not added twice. `name_added` for a new name alone (no write seen).
  void add_file(const std::string& folder, const std::string& path, bool name_added = false);
  void add_folder(const std::string& folder);
  // A file met while looking through a folder, handed to the other workers; the caller keeps
  // their number small (see `waiting_files`).
  void add_looked_file(const std::string& path);

  // Waits for work; nullopt once `close` was called and nothing is left.
  std::optional<GuardWork> take();
  void close();

  // Tells `take`'s caller that this piece of work is done (for `idle`).
  void done();
  // True when nothing waits and nothing is being worked on.
  bool idle() const;
  std::size_t waiting_files() const;

 private:
  const std::size_t most_files_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> files_;
  std::set<std::string> waiting_;
  std::set<std::string> name_added_only_;
  std::deque<std::string> folders_;
  std::size_t working_ = 0;
  bool closed_ = false;
};

// One scan of a given file at a time: the new name and the close-write of one download reach
// two workers together, and both would judge it and race to move it. The later one waits for
// the earlier, then finds the file gone or unchanged.
class FileTurns {
 public:
  class Turn {
   public:
    Turn(FileTurns& turns, std::string path);
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

   private:
    FileTurns& turns_;
    std::string path_;
  };

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::set<std::string> busy_;
};

}  // namespace brivantor

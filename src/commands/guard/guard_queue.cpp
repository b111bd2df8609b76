#include "commands/guard/guard_queue.h"

#include <algorithm>
#include <utility>

namespace brivantor {

void GuardQueue::add_file(const std::string& folder, const std::string& path, bool name_added) {
  std::lock_guard lock(mutex_);
  if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return;
  if (waiting_.count(path) != 0) {
    if (!name_added) name_added_only_.erase(path);
    return;
  }
  if (files_.size() >= most_files_) {
    folders_.push_back(folder);
  } else {
    files_.push_back(path);
    waiting_.insert(path);
    if (name_added) name_added_only_.insert(path);
  }
  changed_.notify_one();
}

void GuardQueue::add_folder(const std::string& folder) {
  std::lock_guard lock(mutex_);
  if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return;
  folders_.push_back(folder);
  changed_.notify_one();
}

void GuardQueue::add_looked_file(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (!waiting_.insert(path).second) return;
  files_.push_back(path);
  changed_.notify_one();
}

std::optional<GuardWork> GuardQueue::take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return closed_ || !files_.empty() || !folders_.empty(); });
  // Single files first: a folder looked through later finds them unchanged and skips them.
  if (!files_.empty()) {
    GuardWork work{files_.front(), false, name_added_only_.erase(files_.front()) != 0};
    files_.pop_front();
    waiting_.erase(work.path);
    ++working_;
    return work;
  }
  if (!folders_.empty()) {
    GuardWork work{folders_.front(), true};
    folders_.pop_front();
    ++working_;
    return work;
  }
  return std::nullopt;
}

void GuardQueue::done() {
  std::lock_guard lock(mutex_);
  if (working_ > 0) --working_;
}

void GuardQueue::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

bool GuardQueue::idle() const {
  std::lock_guard lock(mutex_);
  return files_.empty() && folders_.empty() && working_ == 0;
}

std::size_t GuardQueue::waiting_files() const {
  std::lock_guard lock(mutex_);
  return files_.size();
}

FileTurns::Turn::Turn(FileTurns& turns, std::string path) : turns_(turns), path_(std::move(path)) {
  std::unique_lock lock(turns_.mutex_);
  turns_.freed_.wait(lock, [this] { return turns_.busy_.count(path_) == 0; });
  turns_.busy_.insert(path_);
}

FileTurns::Turn::~Turn() {
  {
    std::lock_guard lock(turns_.mutex_);
    turns_.busy_.erase(path_);
  }
  turns_.freed_.notify_all();
}

}  // namespace brivantor

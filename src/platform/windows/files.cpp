#include "platform/files.h"

#include <windows.h>

#include "platform/windows/handles.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {

using windows_side::UniqueHandle;

// Windows has no list of the files other processes hold open: a file in use shows itself when
// its deletion meets a sharing violation, and is left alone then.
OpenFiles open_files() { return {}; }

std::optional<FolderEntry> entry_metadata(const std::string& path) {
  return windows_side::entry_at_path(path, FILE_FLAG_OPEN_REPARSE_POINT);
}

PathDeletion delete_named_file(const std::string& path, const OpenFiles& in_use) {
  PathDeletion outcome;
  auto parent = windows_side::open_parent_of(path);
  if (!parent.folder.valid()) {
    outcome.metadata_failed = true;
    outcome.error = !parent.refusal.empty()  ? parent.refusal
                    : parent.stopped_at_link ? "a folder of the path is a symbolic link"
                                             : windows_side::error_text(parent.error);
    return outcome;
  }
  DWORD error = 0;
  // Opened sharing nothing: any other open handle, even one that itself shares deletion, makes
  // this fail with a sharing violation, and the file stays.
  UniqueHandle file = windows_side::open_in_folder(
      parent.folder.get(), parent.name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
      windows_side::kShareNothing, FILE_OPEN, FILE_OPEN_FOR_BACKUP_INTENT, error);
  if (!file.valid()) {
    outcome.metadata_failed = error != ERROR_SHARING_VIOLATION;
    outcome.error = error == ERROR_SHARING_VIOLATION ? "the file is in use by another process"
                                                     : windows_side::error_text(error);
    return outcome;
  }
  const auto facts = windows_side::facts_of(file.get());
  if (!facts) {
    outcome.metadata_failed = true;
    outcome.error = windows_side::error_text(GetLastError());
    return outcome;
  }
  switch (windows_side::kind_of(facts->attributes, facts->reparse_tag)) {
    case EntryKind::Folder:
      outcome.error = windows_side::error_text(ERROR_DIRECTORY);
      return outcome;
    case EntryKind::Link:
      outcome.error = "a symbolic link, not a regular file";
      return outcome;
    case EntryKind::Other:
      outcome.error = "not a regular file";
      return outcome;
    case EntryKind::File:
      break;
  }
  if (in_use.contains(FileIdentity{facts->volume, facts->index})) {
    outcome.error = "the file is in use by another process";
    return outcome;
  }
  FILE_BASIC_INFO basic{};
  const bool read_only = (facts->attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (read_only) {
    basic.FileAttributes = (facts->attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic);
  }
  if (!windows_side::mark_for_deletion(file.get())) {
    const DWORD failure = GetLastError();
    if (read_only) {
      basic.FileAttributes = facts->attributes;
      SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic);
    }
    outcome.error = failure == ERROR_SHARING_VIOLATION ? "the file is in use by another process"
                                                       : windows_side::error_text(failure);
    return outcome;
  }
  outcome.deleted = DeletedFile{facts->links <= 1 ? facts->allocated : 0};
  return outcome;
}

}  // namespace brivantor::platform

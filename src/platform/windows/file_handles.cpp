#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/file_handles.h"
#include "platform/windows/handles.h"
#include "platform/windows/ownership.h"
#include "platform/windows/wide_text.h"

namespace brivantor::platform {
namespace {

using windows_side::handle_of;
using windows_side::int_of;
using windows_side::UniqueHandle;

template <typename T>
Expected<T> system_failure(DWORD code) {
  return Expected<T>::failure(windows_side::error_text(code));
}

// Windows keeps no permission bits: the read-only attribute stands for a missing write bit.
constexpr std::uint32_t kWritableMode = 0644;
constexpr std::uint32_t kReadOnlyMode = 0444;

FileFacts facts_from(const windows_side::HandleFacts& handle_facts) {
  FileFacts facts;
  facts.kind = windows_side::kind_of(handle_facts.attributes, handle_facts.reparse_tag);
  facts.size = facts.kind == EntryKind::Folder ? 0 : handle_facts.size;
  facts.mode =
      (handle_facts.attributes & FILE_ATTRIBUTE_READONLY) != 0 ? kReadOnlyMode : kWritableMode;
  const UnixTime written = unix_time_of(handle_facts.written);
  facts.modified_seconds = written.seconds;
  facts.modified_nanoseconds = written.nanoseconds;
  // 100 ns units since 1601 to the Unix epoch.
  const std::int64_t changed = handle_facts.changed - 116'444'736'000'000'000LL;
  facts.changed_seconds = changed / 10'000'000;
  facts.changed_nanoseconds =
      static_cast<std::uint32_t>((changed % 10'000'000 + 10'000'000) % 10'000'000 * 100);
  facts.identity = FileIdentity{handle_facts.volume, handle_facts.index};
  facts.owned_by_user = true;
  facts.links = handle_facts.links;
  facts.allocated = facts.kind == EntryKind::Folder ? 0 : handle_facts.allocated;
  return facts;
}

std::string refusal_of(EntryKind kind) {
  if (kind == EntryKind::Folder) return windows_side::error_text(ERROR_DIRECTORY);
  if (kind == EntryKind::Link) return "symbolic link refused";
  return "not a regular file";
}

// Folder locks, between processes and between threads of this one, as flock gives them on Linux.
// A Windows mutex belongs to the thread that took it: only that thread can release it (closing
// the handle does not), and that thread may take it again without waiting. The folder is closed
// by whichever thread holds it last, so each lock gets a thread of its own that takes the named
// mutex, holds it until told to let go, and releases it. A process that ends while holding it
// abandons it, and the next waiter gets it.
class HeldLock {
 public:
  // Waits at most `patience` for the lock; nullptr and `error` set when it was not taken.
  static std::unique_ptr<HeldLock> take(const std::wstring& name, DWORD patience, DWORD& error) {
    auto lock = std::unique_ptr<HeldLock>(new HeldLock());
    if (!lock->release_.valid()) {
      error = GetLastError();
      return nullptr;
    }
    std::promise<DWORD> taken;
    auto outcome = taken.get_future();
    lock->holder_ =
        std::thread([name, release = lock->release_.get(), taken = std::move(taken)]() mutable {
          UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
          if (!mutex.valid()) {
            taken.set_value(GetLastError());
            return;
          }
          // Giving up (the release event set before the mutex came) ends the wait as well.
          const HANDLE waits[2]{mutex.get(), release};
          const DWORD waited = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
          if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED_0) {
            taken.set_value(waited == WAIT_OBJECT_0 + 1 ? WAIT_TIMEOUT : GetLastError());
            return;
          }
          taken.set_value(ERROR_SUCCESS);
          WaitForSingleObject(release, INFINITE);
          ReleaseMutex(mutex.get());
        });
    if (outcome.wait_for(std::chrono::milliseconds(patience)) == std::future_status::timeout) {
      // The destructor tells the holder to give up (or to let go, had it just got the mutex).
      error = WAIT_TIMEOUT;
      return nullptr;
    }
    error = outcome.get();
    if (error != ERROR_SUCCESS) return nullptr;
    return lock;
  }

  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() {
    SetEvent(release_.get());
    if (holder_.joinable()) holder_.join();
  }

 private:
  HeldLock() : release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  UniqueHandle release_;
  std::thread holder_;
};

// How long a folder lock is waited for: the holders keep it for one short operation, so a lock
// held longer belongs to a process that hangs.
constexpr DWORD kLockPatienceMs = 60'000;

std::mutex held_locks_guard;
std::unordered_map<int, std::unique_ptr<HeldLock>>& held_locks() {
  static auto* locks = new std::unordered_map<int, std::unique_ptr<HeldLock>>();
  return *locks;
}

void release_lock(int folder) {
  std::unique_ptr<HeldLock> lock;
  {
    std::lock_guard guard(held_locks_guard);
    const auto found = held_locks().find(folder);
    if (found == held_locks().end()) return;
    lock = std::move(found->second);
    held_locks().erase(found);
  }
}

bool rename_entry(HANDLE entry, HANDLE folder, const std::wstring& name, bool replace) {
  const std::size_t name_bytes = name.size() * sizeof(wchar_t);
  std::vector<std::uint64_t> buffer((sizeof(FILE_RENAME_INFO) + name_bytes) / 8 + 1);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = replace ? TRUE : FALSE;
  rename->RootDirectory = folder;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::copy(name.begin(), name.end(), rename->FileName);
  return SetFileInformationByHandle(entry, FileRenameInfo, rename,
                                    static_cast<DWORD>(sizeof(FILE_RENAME_INFO) + name_bytes)) != 0;
}

// The system's own (NT) path of an open folder: "\??\C:\...".
std::optional<std::wstring> nt_path_of(HANDLE folder) {
  std::wstring path(32768, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(folder, path.data(),
                                                 static_cast<DWORD>(path.size()), VOLUME_NAME_DOS);
  if (length == 0 || length >= path.size()) return std::nullopt;
  path.resize(length);
  if (path.starts_with(L"\\\\?\\")) path.replace(0, 4, L"\\??\\");
  return path;
}

}  // namespace

OpenFile::OpenFile(OpenFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) CloseHandle(handle_of(handle_));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (handle_ != -1) CloseHandle(handle_of(handle_));
}

Expected<std::size_t> OpenFile::read(char* buffer, std::size_t size) {
  DWORD got = 0;
  const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!ReadFile(handle_of(handle_), buffer, wanted, &got, nullptr)) {
    return system_failure<std::size_t>(GetLastError());
  }
  return static_cast<std::size_t>(got);
}

Expected<Done> OpenFile::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(handle_of(handle_), bytes.data(), piece, &written, nullptr)) {
      return system_failure<Done>(GetLastError());
    }
    if (written == 0) return system_failure<Done>(ERROR_WRITE_FAULT);
    bytes.remove_prefix(written);
  }
  return Done{};
}

Expected<Done> OpenFile::sync() {
  if (!FlushFileBuffers(handle_of(handle_))) return system_failure<Done>(GetLastError());
  return Done{};
}

Expected<Done> OpenFile::set_mode(std::uint32_t mode) {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(handle_of(handle_), FileBasicInfo, &basic, sizeof basic)) {
    return system_failure<Done>(GetLastError());
  }
  if ((mode & 0200) == 0) {
    basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  } else {
    basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
  }
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  // Zero times leave the times as they are.
  basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;
  basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
  if (!SetFileInformationByHandle(handle_of(handle_), FileBasicInfo, &basic, sizeof basic)) {
    return system_failure<Done>(GetLastError());
  }
  return Done{};
}

Expected<Done> OpenFile::set_modified(std::int64_t seconds, std::uint32_t nanoseconds) {
  const FILETIME written = file_time_of(seconds, nanoseconds);
  if (!SetFileTime(handle_of(handle_), nullptr, nullptr, &written)) {
    return system_failure<Done>(GetLastError());
  }
  return Done{};
}

// Files belong to whoever makes them and keep no set-id bits: there is nothing to give back.
Expected<Done> OpenFile::set_owner(std::optional<std::uint32_t>, std::optional<std::uint32_t>) {
  return Done{};
}

std::uint32_t acting_user() { return 0; }

Expected<FileFacts> OpenFile::facts() const {
  const auto facts = windows_side::facts_of(handle_of(handle_));
  if (!facts) return system_failure<FileFacts>(GetLastError());
  return facts_from(*facts);
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) {
      release_lock(handle_);
      CloseHandle(handle_of(handle_));
    }
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

OpenFolder::~OpenFolder() {
  if (handle_ != -1) {
    release_lock(handle_);
    CloseHandle(handle_of(handle_));
  }
}

Expected<OpenFile> OpenFolder::open_file(const std::string& name) const {
  DWORD error = 0;
  UniqueHandle file =
      windows_side::open_in_folder(handle_of(handle_), name, FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                                   windows_side::kShareAll, FILE_OPEN, FILE_SEQUENTIAL_ONLY, error);
  if (!file.valid()) return system_failure<OpenFile>(error);
  const auto facts = windows_side::facts_of(file.get());
  if (!facts) return system_failure<OpenFile>(GetLastError());
  const EntryKind kind = windows_side::kind_of(facts->attributes, facts->reparse_tag);
  if (kind != EntryKind::File) return Expected<OpenFile>::failure(refusal_of(kind));
  return OpenFile(int_of(file.release()));
}

// Others may read the new file, and it may be renamed or removed while still open, as the
// quarantine does with what it writes; nobody else writes into it meanwhile.
Expected<OpenFile> OpenFolder::create_file(const std::string& name) const {
  DWORD error = 0;
  UniqueHandle file = windows_side::open_in_folder(
      handle_of(handle_), name, FILE_GENERIC_WRITE | FILE_GENERIC_READ,
      FILE_SHARE_READ | FILE_SHARE_DELETE, FILE_CREATE, FILE_NON_DIRECTORY_FILE, error);
  if (!file.valid()) return system_failure<OpenFile>(error);
  return OpenFile(int_of(file.release()));
}

std::optional<FileFacts> OpenFolder::entry_facts(const std::string& name) const {
  DWORD error = 0;
  UniqueHandle entry = windows_side::open_in_folder(handle_of(handle_), name, FILE_READ_ATTRIBUTES,
                                                    windows_side::kShareAll, FILE_OPEN,
                                                    FILE_OPEN_FOR_BACKUP_INTENT, error);
  if (!entry.valid()) return std::nullopt;
  const auto facts = windows_side::facts_of(entry.get());
  if (!facts) return std::nullopt;
  return facts_from(*facts);
}

Expected<FileFacts> OpenFolder::facts() const {
  const auto facts = windows_side::facts_of(handle_of(handle_));
  if (!facts) return system_failure<FileFacts>(GetLastError());
  return facts_from(*facts);
}

std::vector<std::string> OpenFolder::names() const {
  std::vector<std::string> names;
  windows_side::list_folder(handle_of(handle_), [&](const windows_side::ListedEntry& entry) {
    names.push_back(utf8_of(entry.name));
    return true;
  });
  return names;
}

MoveOutcome OpenFolder::move(const std::string& name, const OpenFolder& to,
                             const std::string& to_name, bool replace) const {
  const auto wide_target = windows_side::is_single_name(to_name) ? wide_of(to_name) : std::nullopt;
  if (!wide_target) return {MoveResult::Failed, windows_side::error_text(ERROR_INVALID_NAME)};
  DWORD error = 0;
  UniqueHandle entry = windows_side::open_in_folder(
      handle_of(handle_), name, DELETE | FILE_READ_ATTRIBUTES, windows_side::kShareAll, FILE_OPEN,
      FILE_OPEN_FOR_BACKUP_INTENT, error);
  if (!entry.valid()) return {MoveResult::Failed, windows_side::error_text(error)};
  // The new name is given relative to the target folder's handle, like the old one; where the
  // system takes no folder handle there (Wine), by the path that handle has now.
  if (rename_entry(entry.get(), handle_of(to.handle_), *wide_target, replace)) {
    return {MoveResult::Moved, {}};
  }
  if (GetLastError() == ERROR_INVALID_PARAMETER) {
    const auto folder_path = nt_path_of(handle_of(to.handle_));
    if (folder_path &&
        rename_entry(entry.get(), nullptr, *folder_path + L"\\" + *wide_target, replace)) {
      return {MoveResult::Moved, {}};
    }
  }
  const DWORD code = GetLastError();
  if (code == ERROR_NOT_SAME_DEVICE)
    return {MoveResult::CrossDevice, windows_side::error_text(code)};
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
    return {MoveResult::TargetExists, windows_side::error_text(code)};
  }
  return {MoveResult::Failed, windows_side::error_text(code)};
}

// Hard links take CreateHardLinkW with full paths, which a folder handle under Wine does not give
// back reliably; replacing duplicates by links is left to a Windows machine (docs/windows.md).
Expected<Done> OpenFolder::link(const OpenFolder&, const std::string&, const std::string&) const {
  return Expected<Done>::failure(windows_side::error_text(ERROR_NOT_SUPPORTED));
}

Expected<Done> OpenFolder::remove(const std::string& name) const {
  DWORD error = 0;
  UniqueHandle entry = windows_side::open_in_folder(
      handle_of(handle_), name, DELETE | FILE_READ_ATTRIBUTES, windows_side::kShareAll, FILE_OPEN,
      FILE_OPEN_FOR_BACKUP_INTENT, error);
  if (!entry.valid()) return system_failure<Done>(error);
  const auto facts = windows_side::facts_of(entry.get());
  if (!facts) return system_failure<Done>(GetLastError());
  if (windows_side::kind_of(facts->attributes, facts->reparse_tag) == EntryKind::Folder) {
    return system_failure<Done>(ERROR_DIRECTORY);
  }
  if (!windows_side::mark_for_deletion(entry.get())) {
    return system_failure<Done>(GetLastError());
  }
  return Done{};
}

// NTFS journals its folder changes; a folder handle cannot be flushed.
Expected<Done> OpenFolder::sync() const { return Done{}; }

Expected<Done> OpenFolder::lock() const {
  const auto facts = windows_side::facts_of(handle_of(handle_));
  if (!facts) return system_failure<Done>(GetLastError());
  const std::wstring name = L"Local\\brivantor-folder-" + std::to_wstring(facts->volume) + L"-" +
                            std::to_wstring(facts->index);
  DWORD error = ERROR_SUCCESS;
  auto lock = HeldLock::take(name, kLockPatienceMs, error);
  if (!lock) {
    if (error == WAIT_TIMEOUT) {
      return Expected<Done>::failure("the folder is locked by another process");
    }
    return system_failure<Done>(error);
  }
  std::lock_guard guard(held_locks_guard);
  held_locks()[handle_] = std::move(lock);
  return Done{};
}

Expected<OpenFolder> open_parent_folder(const std::string& path, std::string& name) {
  auto parent = windows_side::open_parent_of(path);
  if (!parent.refusal.empty()) return Expected<OpenFolder>::failure(parent.refusal);
  if (parent.stopped_at_link) {
    return Expected<OpenFolder>::failure("symbolic link in the path refused");
  }
  if (!parent.folder.valid()) return system_failure<OpenFolder>(parent.error);
  name = parent.name;
  return OpenFolder(int_of(parent.folder.release()));
}

Expected<OpenFolder> open_private_folder(const std::string& base,
                                         const std::vector<std::string>& below) {
  const auto wide_base = wide_of(base);
  if (!wide_base || wide_base->empty()) return system_failure<OpenFolder>(ERROR_INVALID_NAME);
  // The base is the user's own setting; its missing folders are made, then everything below it
  // is reached by handle.
  for (std::size_t at = 3; at <= wide_base->size(); ++at) {
    if (at == wide_base->size() || (*wide_base)[at] == L'\\' || (*wide_base)[at] == L'/') {
      CreateDirectoryW(wide_base->substr(0, at).c_str(), nullptr);
    }
  }
  DWORD error = 0;
  UniqueHandle folder = windows_side::open_folder_path(base, true, error);
  if (!folder.valid()) return system_failure<OpenFolder>(error);
  for (const std::string& name : below) {
    UniqueHandle child = windows_side::open_in_folder(
        folder.get(), name, windows_side::kFolderAccess | READ_CONTROL, windows_side::kShareAll,
        FILE_OPEN_IF, FILE_DIRECTORY_FILE, error);
    if (!child.valid()) return system_failure<OpenFolder>(error);
    const auto facts = windows_side::facts_of(child.get());
    if (!facts || !windows_side::is_plain_folder(facts->attributes, facts->reparse_tag)) {
      return system_failure<OpenFolder>(ERROR_DIRECTORY);
    }
    folder = std::move(child);
  }
  if (!below.empty() && !windows_side::owned_by_current_user(folder.get(), true)) {
    return system_failure<OpenFolder>(ERROR_ACCESS_DENIED);
  }
  return OpenFolder(int_of(folder.release()));
}

Expected<std::string> random_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t filled = 0;
  while (filled < count) {
    const ULONG piece =
        count - filled > 0x40000000 ? 0x40000000 : static_cast<ULONG>(count - filled);
    if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data() + filled), piece,
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0) {
      return Expected<std::string>::failure("the system's random source failed");
    }
    filled += piece;
  }
  return bytes;
}

}  // namespace brivantor::platform

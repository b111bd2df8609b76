#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace brivantor::windows_testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
// Paths are UTF-8 with Windows separators, as the platform layer gives them.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // `relative` may use either separator.
  std::string at(const std::string& relative) const;
  // Creates the file (parent folders too) and answers its path.
  std::string write(const std::string& relative, const std::string& content = "x") const;
  std::string folder(const std::string& relative) const;

 private:
  std::string path_;
};

bool exists(const std::string& path);
bool set_read_only(const std::string& path);
// What the file system reserved for the file (its allocation size), or nothing when unreadable.
std::optional<std::uint64_t> allocated_size(const std::string& path);

// Holds a file open the way an editor or a running program does: by default others may read
// it, nobody may delete it; `share` lets a holder allow more (a log writer allows deletion too).
class HeldOpen {
 public:
  explicit HeldOpen(const std::string& path, DWORD share = FILE_SHARE_READ);
  ~HeldOpen();
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Sets an environment variable (wide, as the program reads it) and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const std::wstring& name, const std::optional<std::wstring>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> before_;
};

// Whether the tests run under Wine, whose file system differs from Windows in places.
bool under_wine();

}  // namespace brivantor::windows_testing

namespace brivantor::windows_testing {

// Makes `link` a junction to the folder `target`; false where the file system cannot (Wine).
bool make_junction(const std::string& link, const std::string& target);

}  // namespace brivantor::windows_testing

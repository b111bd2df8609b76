#pragma once

// Text at the Windows boundary: UTF-8 inside the program, UTF-16 in every system call, and the
// system's own words for an error code.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace brivantor::platform::windows_side {

// The UTF-16 form of `text`; nothing when it is not valid UTF-8 or holds a NUL, which a system
// call would read as the end of the text and so act on another name than the one given.
std::optional<std::wstring> exact_utf16(std::string_view text);

// The UTF-8 form of text the system gave; a lone surrogate becomes U+FFFD.
std::string utf8_text(std::wstring_view text);

// The system's description of `code` (a GetLastError or WinHTTP code), without its line break.
std::string error_text(DWORD code);

// Closes a kernel handle when it goes out of scope.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { reset(nullptr); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void reset(HANDLE handle) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace brivantor::platform::windows_side

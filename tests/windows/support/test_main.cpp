// The test program's own main, started like the program (UTF-8 arguments) but without its
// answer to an empty command line. `--hold-open PATH read|all SECONDS` makes it the helper of the
// whole-program runs instead: it holds PATH open with that sharing (deletion shared too for
// "all"), says "held" on stdout, and lets go after SECONDS.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/windows/wide_main.h"
#include "platform/windows/wide_text.h"

namespace {

int hold_open(const char* path, const char* sharing, const char* seconds) {
  const DWORD share = std::strcmp(sharing, "all") == 0
                          ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                          : FILE_SHARE_READ;
  const auto wide = brivantor::platform::wide_of(path);
  if (!wide) return 2;
  HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::stoul(seconds) * 1000));
  CloseHandle(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--hold-open") == 0) {
    return hold_open(argv[2], argv[3], argv[4]);
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

int wmain(int argc, wchar_t** wide_argv) {
  return brivantor::platform::windows_side::run_main(argc, wide_argv, nullptr);
}

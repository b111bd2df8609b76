// The start of the programs on Windows (program_main.cpp for brivantor.exe, the test program's
// own). The C runtime hands `main` its arguments in the ANSI code page, which garbles any name
// outside it; the wide arguments are turned into UTF-8, the text every other part of the program
// holds, and standard streams carry UTF-8 bytes unchanged.

#include "platform/windows/wide_main.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/windows/wide_text.h"

int main(int argc, char** argv);

namespace {

// The console belongs to the shell that started the program as well: its code pages are put
// back when the process ends. The program ends with _Exit, which runs no atexit handlers, so
// this runs as a thread-local-storage callback, which the loader calls at every process exit.
UINT previous_output_page = 0;
UINT previous_input_page = 0;

void NTAPI restore_console_pages(PVOID, DWORD reason, PVOID) {
  if (reason != DLL_PROCESS_DETACH) return;
  if (previous_output_page != 0) SetConsoleOutputCP(previous_output_page);
  if (previous_input_page != 0) SetConsoleCP(previous_input_page);
}

}  // namespace

// Placed among the C runtime's callbacks (.CRT$XLA ... .CRT$XLZ), which the TLS directory lists.
extern "C" __attribute__((section(".CRT$XLB"), used))
const PIMAGE_TLS_CALLBACK brivantor_restore_console_pages = restore_console_pages;

namespace brivantor::platform::windows_side {

int run_main(int argc, wchar_t** wide_argv, const char* empty_command_line) {
  previous_output_page = GetConsoleOutputCP();
  previous_input_page = GetConsoleCP();
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) texts.push_back(brivantor::platform::utf8_of(wide_argv[i]));
  if (argc <= 1 && empty_command_line != nullptr) {
    texts.resize(1);
    texts.push_back(empty_command_line);
  }
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  return main(static_cast<int>(texts.size()), argv.data());
}

}  // namespace brivantor::platform::windows_side

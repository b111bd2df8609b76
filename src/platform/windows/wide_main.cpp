// The program's entry on Windows. The C runtime hands `main` its arguments in the ANSI code page,
// which garbles any name outside it; the wide arguments are turned into UTF-8, the text every
// other part of the program holds, and standard streams carry UTF-8 bytes unchanged.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/windows/wide_text.h"

int main(int argc, char** argv);

int wmain(int argc, wchar_t** wide_argv) {
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) texts.push_back(brivantor::platform::utf8_of(wide_argv[i]));
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  return main(argc, argv.data());
}

#include <gtest/gtest.h>

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <filesystem>
#include <string>
#include <vector>

#include "platform/processes.h"
#include "platform/windows/command_line.h"
#include "platform/windows/wide_text.h"

namespace brivantor {
namespace {

constexpr wchar_t kEchoFlag[] = L"--brivantor-echo-arguments";
constexpr wchar_t kFolderFlag[] = L"--brivantor-echo-folder";
constexpr int kEchoExitCode = 42;

void write_to(DWORD stream, const std::string& text) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(stream), text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
}

// Started with the echo flag, this test program is the child: it writes back each argument it
// received, as the system split its command line, and ends with a known code. With the folder
// flag it writes back the folder it runs in.
const bool echo_child = [] {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (args == nullptr || count < 2) return false;
  if (std::wstring_view(args[1]) == kFolderFlag) {
    wchar_t folder[MAX_PATH * 4];
    const DWORD length = ::GetCurrentDirectoryW(MAX_PATH * 4, folder);
    write_to(STD_OUTPUT_HANDLE, platform::utf8_of(std::wstring_view(folder, length)));
    ::ExitProcess(0);
  }
  if (std::wstring_view(args[1]) != kEchoFlag) return false;
  for (int i = 2; i < count; ++i) {
    write_to(STD_OUTPUT_HANDLE, "<" + platform::utf8_of(args[i]) + ">\n");
  }
  write_to(STD_ERROR_HANDLE, "to the error stream\n");
  ::ExitProcess(kEchoExitCode);
}();

std::string this_program() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return platform::utf8_of(std::wstring_view(path, length));
}

std::vector<std::string> split_back(const std::string& line) {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(platform::wide_of(line)->c_str(), &count);
  std::vector<std::string> out;
  for (int i = 1; i < count; ++i) out.push_back(platform::utf8_of(args[i]));
  ::LocalFree(args);
  return out;
}

// Arguments that a naive join would split, merge or change.
const std::vector<std::string> kHardArguments = {
    "plain",
    "two words",
    "",
    R"(say "hi")",
    R"(C:\Program Files\Folder\)",
    R"(no\space\trailing\)",
    R"(\\server\share\)",
    R"(a\\"b)",
    "\"",
    "tab\there",
    "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC",
};

TEST(CommandLine, QuotesOnlyWhatNeedsIt) {
  struct Case {
    std::string argument;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {R"(C:\dir\)", R"(C:\dir\)"},
      {"", R"("")"},
      {"two words", R"("two words")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\with space\)", R"("C:\with space\\")"},
      {R"(a\\"b)", R"("a\\\\\"b")"},
      {R"(a\b c)", R"("a\b c")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::quoted_argument(c.argument), c.written) << c.argument;
  }
}

TEST(CommandLine, SplitsBackIntoTheSameArguments) {
  const auto line = platform::command_line(R"(C:\Program Files\tool.exe)", kHardArguments);
  ASSERT_TRUE(line);
  EXPECT_EQ(split_back(*line), kHardArguments);
}

TEST(CommandLine, RefusesAProgramPathWithAQuoteAndSpotsBatchFiles) {
  EXPECT_FALSE(platform::command_line(R"(C:\a"b.exe)", {}));
  for (const char* batch : {"C:\\x\\run.bat", "C:\\x\\RUN.CMD", "C:\\x\\run.bat. . "}) {
    EXPECT_TRUE(platform::is_batch_file(batch)) << batch;
  }
  for (const char* program : {"C:\\x\\run.exe", "C:\\x.bat\\run.exe", "bat"}) {
    EXPECT_FALSE(platform::is_batch_file(program)) << program;
  }
}

TEST(ChildProcess, HandsOverArgumentsThatNeedQuotingAndCapturesBothStreams) {
  std::vector<std::string> args = {"--brivantor-echo-arguments"};
  args.insert(args.end(), kHardArguments.begin(), kHardArguments.end());
  const auto outcome = platform::run_child({this_program(), args, ""});
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->exit_code, kEchoExitCode);
  std::string expected;
  for (const std::string& arg : kHardArguments) expected += "<" + arg + ">\n";
  expected += "to the error stream\n";
  EXPECT_EQ(outcome->output, expected);
}

TEST(ChildProcess, RunsInTheFolderItIsGiven) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / fs::u8path("brivantor-child-caf\xC3\xA9");
  fs::create_directories(folder);
  const std::string path = platform::utf8_of(folder.wstring());
  const auto outcome = platform::run_child({this_program(), {"--brivantor-echo-folder"}, path});
  fs::remove_all(folder);
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->exit_code, 0);
  EXPECT_EQ(fs::path(platform::wide_of(outcome->output).value_or(L"")), folder);
}

TEST(ChildProcess, AnswersAnErrorForWhatCannotBeStarted) {
  const auto missing = platform::run_child({"C:\\no\\such\\program.exe", {}, ""});
  ASSERT_FALSE(missing);
  EXPECT_FALSE(missing.error().empty());

  const auto batch = platform::run_child({"C:\\windows\\system32\\anything.bat", {}, ""});
  EXPECT_FALSE(batch);

  const std::string with_nul("a\0b", 3);
  EXPECT_FALSE(platform::run_child({this_program(), {"--brivantor-echo-arguments", with_nul}, ""}));
  EXPECT_FALSE(platform::run_child({this_program(), {"--brivantor-echo-arguments", "\xFF"}, ""}));
}

}  // namespace
}  // namespace brivantor

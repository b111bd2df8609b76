// Whole stdio input through the session, against a table of harmless commands with every
// argument type (the real table would delete files and end processes).
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "cli/stdio_session.h"

using namespace brivantor;

namespace {

Answer echo(const Args& args, EventSink& window) {
  emit(window, "echo-progress", Json{{"filesScanned", 1}});
  return Answer::ok(Json{{"path", args.text("path")}, {"limit", args.u32("limit")}});
}

const CommandSurface& surface() {
  static Runtime runtime;
  static const CommandSurface table(
      {
          {"echo_cmd", {{"path", ArgType::Text}, {"limit", ArgType::U32}}, echo},
          {"list_cmd",
           {{"paths", ArgType::TextList}, {"smartScan", ArgType::Boolean, false}},
           [](const Args& args, EventSink&) { return Answer::ok(args.texts("paths")); }},
          {"fail_cmd",
           {},
           [](const Args&, EventSink&) { return Answer::fail(ErrorCode::Failed, "échec"); }},
          {"now_cmd", {}, [](const Args&, EventSink&) { return Answer::ok(true); }, true},
      },
      runtime);
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* input = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
  if (input == nullptr) return 0;
  cli::run_stdio_calls(surface(), input);
  std::fclose(input);
  return 0;
}

#include "core/command_surface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace brivantor {
namespace {

using namespace std::chrono_literals;

// Runs one call and waits for its single answer.
Answer call_and_wait(const CommandSurface& surface, const std::string& name, Json args) {
  NoEvents window;
  std::promise<Answer> answered;
  auto future = answered.get_future();
  surface.call(name, std::move(args), window, [&](const Answer& a) { answered.set_value(a); });
  return future.get();
}

Answer echo_args(const Args& args, EventSink&) {
  Json out = Json::object();
  out["limit"] = args.u32("limit");
  out["paths"] = args.texts("paths");
  const auto smart = args.optional_boolean("smartScan");
  out["smartScan"] = smart ? Json(*smart) : Json(nullptr);
  return Answer::ok(out);
}

std::vector<Command> test_table() {
  return {
      {"echo_cmd",
       {{"limit", ArgType::U32},
        {"paths", ArgType::TextList},
        {"smartScan", ArgType::Boolean, false}},
       echo_args},
      {"text_cmd",
       {{"rootPath", ArgType::Text}},
       [](const Args& args, EventSink&) { return Answer::ok(args.text("rootPath")); }},
      // Answers the bytes a path argument decoded to, as numbers (they need not be UTF-8).
      {"path_cmd",
       {{"path", ArgType::Path}, {"more", ArgType::PathList, false}},
       [](const Args& args, EventSink&) {
         Json bytes = Json::array();
         for (const char c : args.text("path")) bytes.push_back(static_cast<unsigned char>(c));
         return Answer::ok(bytes);
       }},
      {"fail_cmd",
       {},
       [](const Args&, EventSink&) {
         return Answer::fail(ErrorCode::EngineNotReady, "Moteur ClamAV non initialisé");
       }},
      {"throw_cmd",
       {},
       [](const Args&, EventSink&) -> Answer { throw std::runtime_error("boom"); }},
  };
}

TEST(CommandSurface, DecodesArgumentsOrFailsWithTheFixedTexts) {
  Runtime runtime;
  CommandSurface surface(test_table(), runtime);
  const std::string invalid_limit = "invalid args `limit` for command `echo_cmd`: ";
  struct Case {
    const char* name;
    Json args;
    bool ok;
    std::string expected;  // error text prefix, or JSON result text
  };
  const Case cases[] = {
      {"echo", Json::object(), false, "command echo not found"},
      {"Echo_cmd", Json::object(), false, "command Echo_cmd not found"},
      {"echo_cmd", Json::object(), false, "command echo_cmd missing required key limit"},
      {"echo_cmd", Json{{"limit", 1}}, false, "command echo_cmd missing required key paths"},
      {"echo_cmd", Json{{"limit", -1}, {"paths", Json::array()}}, false, invalid_limit},
      {"echo_cmd", Json{{"limit", "100"}, {"paths", Json::array()}}, false, invalid_limit},
      {"echo_cmd", Json{{"limit", 1.5}, {"paths", Json::array()}}, false, invalid_limit},
      {"echo_cmd", Json{{"limit", 4294967296ULL}, {"paths", Json::array()}}, false, invalid_limit},
      {"echo_cmd", Json{{"limit", nullptr}, {"paths", Json::array()}}, false, invalid_limit},
      // The first failing argument in row order decides, whatever the order of the keys.
      {"echo_cmd", Json{{"paths", "x"}, {"limit", "x"}}, false, invalid_limit},
      {"echo_cmd", Json{{"limit", 1}, {"paths", Json{"a", 2}}}, false,
       "invalid args `paths` for command `echo_cmd`: "},
      {"echo_cmd", Json{{"limit", 1}, {"paths", Json::array()}, {"smartScan", "yes"}}, false,
       "invalid args `smartScan` for command `echo_cmd`: "},
      // The system would cut the path at the NUL and reach another file.
      {"echo_cmd", Json{{"limit", 1}, {"paths", Json{"a", std::string("keep\0.junk", 10)}}}, false,
       "invalid args `paths` for command `echo_cmd`: invalid value: string "},
      {"text_cmd", Json{{"rootPath", std::string("/x\0/y", 5)}}, false,
       "invalid args `rootPath` for command `text_cmd`: invalid value: string "},
      {"text_cmd", Json{{"rootPath", "/x/y"}}, true, R"("/x/y")"},
      // A path reads back the bytes its text stands for; an escaped NUL is refused like a NUL.
      {"path_cmd", Json{{"path", "a\uFFFDff"}}, true, "[97,255]"},
      {"path_cmd", Json{{"path", "a\uFFFDef\uFFFDbf\uFFFDbd"}}, true, "[97,239,191,189]"},
      {"path_cmd", Json{{"path", "/x\uFFFD00y"}}, false,
       "invalid args `path` for command `path_cmd`: invalid value: string "},
      {"path_cmd", Json{{"path", "a"}, {"more", Json{"b", "\uFFFD00"}}}, false,
       "invalid args `more` for command `path_cmd`: invalid value: string "},
      {"echo_cmd", Json::array(), false, "invalid args for command `echo_cmd`: "},
      {"fail_cmd", Json(5), false, "invalid args for command `fail_cmd`: "},
      {"echo_cmd", Json{{"limit", 4294967295ULL}, {"paths", Json{"a", "b"}}, {"extra", true}}, true,
       R"({"limit":4294967295,"paths":["a","b"],"smartScan":null})"},
      {"echo_cmd", Json{{"limit", 0}, {"paths", Json::array()}, {"smartScan", nullptr}}, true,
       R"({"limit":0,"paths":[],"smartScan":null})"},
      {"echo_cmd", Json{{"limit", 7}, {"paths", Json::array()}, {"smartScan", false}}, true,
       R"({"limit":7,"paths":[],"smartScan":false})"},
      {"fail_cmd", Json{{"ignored", 1}}, false, "Moteur ClamAV non initialisé"},
      {"throw_cmd", Json::object(), false, "boom"},
  };
  for (const auto& c : cases) {
    const Answer answer = call_and_wait(surface, c.name, c.args);
    ASSERT_EQ(answer.is_ok(), c.ok) << c.name << " " << c.args.dump();
    if (c.ok) {
      EXPECT_EQ(json_text(answer.value()), c.expected);
    } else {
      EXPECT_TRUE(answer.error().starts_with(c.expected))
          << c.args.dump() << " -> " << answer.error();
      EXPECT_EQ(answer.as_json(), Json(answer.error()));
    }
  }
}

TEST(CommandSurface, AnswersTrivialCommandsOnTheReceivingThread) {
  Runtime runtime;
  std::atomic<bool> flag{false};
  CommandSurface surface({{"cancel_cmd",
                           {},
                           [&](const Args&, EventSink&) {
                             flag = true;
                             return Answer::ok(true);
                           },
                           true}},
                         runtime);
  NoEvents window;
  std::thread::id answered_on;
  surface.call("cancel_cmd", Json::object(), window,
               [&](const Answer&) { answered_on = std::this_thread::get_id(); });
  EXPECT_EQ(answered_on, std::this_thread::get_id());
  EXPECT_TRUE(flag);
}

TEST(CommandSurface, LongCallsNeverDelayOtherCalls) {
  Runtime runtime;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<Command> table = {
      {"slow_cmd",
       {},
       [released](const Args&, EventSink&) {
         released.wait();
         return Answer::ok("slow");
       }},
      {"quick_cmd", {}, [](const Args&, EventSink&) { return Answer::ok("quick"); }},
  };
  CommandSurface surface(std::move(table), runtime);
  NoEvents window;
  std::vector<std::promise<Answer>> slow(4);
  for (auto& p : slow) {
    surface.call("slow_cmd", Json::object(), window, [&p](const Answer& a) { p.set_value(a); });
  }
  // Four blocked bodies must not starve a fifth call, whatever the processor count.
  std::promise<Answer> quick;
  auto quick_answer = quick.get_future();
  surface.call("quick_cmd", Json::object(), window, [&](const Answer& a) { quick.set_value(a); });
  ASSERT_EQ(quick_answer.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(quick_answer.get().value(), "quick");
  release.set_value();
  for (auto& p : slow) EXPECT_EQ(p.get_future().get().value(), "slow");
  runtime.wait_idle();
}

class ThrowingSink final : public EventSink {
 public:
  void send(std::string_view, const Json&) override { throw std::runtime_error("window gone"); }
};

TEST(Emit, IgnoresFailuresToSend) {
  ThrowingSink window;
  EXPECT_NO_THROW(emit(window, "scan-progress", Json{{"filesScanned", 1}}));
}

}  // namespace
}  // namespace brivantor

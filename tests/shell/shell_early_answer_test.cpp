#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "shell/early_answer.h"

namespace brivantor {
namespace {

// A command that answers with how many times it ran, once `release` opens.
struct CountingTable {
  std::atomic<int> runs{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();

  std::vector<Command> table() {
    return {{"figures_cmd", {}, [this](const Args&, EventSink&) {
               released.wait();
               return Answer::ok(Json(++runs));
             }}};
  }
};

std::future<Answer> claimed(EarlyAnswer& early, const std::string& name, Json args, bool& taken) {
  auto answered = std::make_shared<std::promise<Answer>>();
  auto future = answered->get_future();
  taken = early.claim(name, std::move(args), [answered](Answer a) { answered->set_value(a); });
  return future;
}

TEST(EarlyAnswer, OnlyTheFirstPlainCallTakesTheAnswerStartedEarly) {
  for (const bool answer_first : {true, false}) {
    SCOPED_TRACE(answer_first ? "answer before the page asks" : "page asks before the answer");
    CountingTable commands;
    Runtime runtime;
    CommandSurface surface(commands.table(), runtime);
    NoEvents window;
    EarlyAnswer early(surface, window, "figures_cmd");

    bool taken = false;
    claimed(early, "other_cmd", Json::object(), taken);
    EXPECT_FALSE(taken);
    claimed(early, "figures_cmd", Json{{"limit", 3}}, taken);
    EXPECT_FALSE(taken) << "a call with arguments asks for something else";

    if (answer_first) commands.release.set_value();
    auto first = claimed(early, "figures_cmd", Json::object(), taken);
    EXPECT_TRUE(taken);
    if (!answer_first) commands.release.set_value();
    EXPECT_EQ(first.get().value(), Json(1));

    claimed(early, "figures_cmd", Json::object(), taken);
    EXPECT_FALSE(taken) << "a refresh computes the figures afresh";
    EXPECT_EQ(commands.runs.load(), 1);
  }
}

}  // namespace
}  // namespace brivantor

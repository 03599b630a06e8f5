/*
 * Checks that a command runs only under its exact name, and when and on which thread its answer
 * comes. The first two tests go through call(), which blocks on a promise until the Reply is
 * called. The deferred test uses dispatch directly with a one-entry table, because its answer
 * exists only once the test itself calls the Reply it kept.
 */
#include "lib/dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "support/fake_shell.h"
#include "support/program_commands.h"

namespace pelkin {
namespace {

using testing::TestApp;

// Calls a command through the dispatcher and waits for its answer.
Result<Json> call(TestApp& t, const std::string& name, Json args = Json::object(), bool* found = nullptr) {
  std::promise<Outcome> answer;
  // The Reply refers to the promise in this frame, so it must not be called after call() has
  // returned; the wait at the end sees to that. A second answer would make set_value throw.
  Reply reply([&](Outcome o) { answer.set_value(std::move(o)); });
  bool handled =
      dispatch(testing::program_commands(), t.app, Invocation{name, CommandArgs(name, std::move(args)), "main"}, reply);
  if (found) *found = handled;
  // Without an entry nobody may ever fulfil the promise, so waiting for it would hang the test.
  if (!handled) return fail("<not found>");
  return answer.get_future().get();
}

TEST(Dispatcher, SelectsByExactName) {
  TestApp t;
  for (const char* near : {"App_info", "app_info ", "app-info", "appinfo", ""}) {
    // Starts as true, so that the check below fails unless the dispatch really reported the name
    // as not found.
    bool found = true;
    (void)call(t, near, Json::object(), &found);
    EXPECT_FALSE(found) << near;
  }
  auto info = call(t, "app_info");
  ASSERT_TRUE(info);
  EXPECT_EQ(to_text(*info), R"({"name":"Pelkin","version":"0.4.0","platform":"linux","is_desktop":true})");
}

TEST(Dispatcher, ShowAndHideWindowAnswerNull) {
  TestApp t;
  EXPECT_EQ(to_text(*call(t, "show_window")), "null");
  EXPECT_EQ(t.shell.fake("main").calls, (std::vector<std::string>{"show", "set_focus", "unminimize"}));
  EXPECT_EQ(to_text(*call(t, "hide_window")), "null");
  EXPECT_FALSE(t.shell.fake("main").visible);
  // A missing window is no error for either command: both still answer null.
  t.shell.windows.erase("main");
  EXPECT_EQ(to_text(*call(t, "show_window")), "null");
  EXPECT_EQ(to_text(*call(t, "hide_window")), "null");
}

// A dialog's kind of command: started at once on the calling (main) thread,
// answered when its Reply is called, not when the start returns.
TEST(Dispatcher, MainThreadDeferredStartsHereAndAnswersLater) {
  TestApp t;
  std::thread::id started_on;
  std::optional<Reply> held;
  const std::vector<Command> table = {
      {"plugin:dialog|open", RunOn::main_thread_deferred, nullptr, [&](App&, const Invocation&, Reply reply) {
         started_on = std::this_thread::get_id();
         held = reply;
       }}};
  std::optional<Outcome> answer;
  Reply reply([&](Outcome o) { answer = std::move(o); });
  ASSERT_TRUE(
      dispatch(table, t.app, Invocation{"plugin:dialog|open", CommandArgs("plugin:dialog|open", {}), "main"}, reply));
  EXPECT_EQ(started_on, std::this_thread::get_id());
  EXPECT_FALSE(answer);
  (*held)(Json("/tmp/a.wav"));
  // First that a reply arrived at all, then that it is a success and no error.
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ(to_text(**answer), R"("/tmp/a.wav")");
}

}  // namespace
}  // namespace pelkin

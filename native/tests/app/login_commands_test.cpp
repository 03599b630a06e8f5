/*
 * Runs the commands of the login stage through the real command table against a fake shell, then
 * reads what the shell recorded: calls on each window, emitted events, notifications and exit
 * status. The payload's reading is tested on its own first, since the hand-over from login to main
 * depends on it. Each test builds its own TestApp, so the recorded calls start empty.
 */
#include "app/login_commands.h"

#include <gtest/gtest.h>

#include <future>

#include "support/fake_shell.h"
#include "support/program_commands.h"

namespace pelkin {
namespace {

using testing::TestApp;
using Calls = std::vector<std::string>;

// Calls a command as the "login" window and blocks until it is answered. The name must be in the
// table, as the wait ends only once the Reply is called.
Outcome call(TestApp& t, const std::string& name, Json args = Json::object()) {
  std::promise<Outcome> answer;
  Reply reply([&](Outcome o) { answer.set_value(std::move(o)); });
  EXPECT_TRUE(dispatch(testing::program_commands(), t.app,
                       Invocation{name, CommandArgs(name, std::move(args)), "login"}, reply));
  return answer.get_future().get();
}

TEST(LoginPayload, ReadsAnObjectOrATwoElementArray) {
  // Whatever order the keys came in, they are written as token, then user, and unknown keys are
  // dropped. A null `user` counts as present, an absent one does not. In the array form the
  // position decides: ["t",[1,2]] reads as token "t" and user [1,2].
  struct Case {
    const char* json;
    const char* expected;  // the written payload, or the error
  } cases[] = {
      {R"({"token":"t","user":{"id":1},"extra":true})", R"({"token":"t","user":{"id":1}})"},
      {R"({"user":null,"token":"t"})", R"({"token":"t","user":null})"},
      {R"(["t",[1,2]])", R"({"token":"t","user":[1,2]})"},
      {R"({"token":"t"})", "missing field `user`"},
      {R"({"user":1})", "missing field `token`"},
      {R"({"token":5,"user":1})", "invalid type: integer `5`, expected a string"},
      {R"(["t"])", "invalid length 1, expected struct LoginPayload with 2 elements"},
      {R"("t")", "invalid type: string \"t\", expected struct LoginPayload"},
  };
  for (const auto& c : cases) {
    // Every text in the table is valid JSON, so the parse can be dereferenced unchecked; only the
    // payload's shape is at fault in the failing rows.
    auto payload = LoginPayload::from_json(*parse_json(c.json));
    EXPECT_EQ(payload ? to_text(payload->to_json()) : payload.error(), c.expected) << c.json;
  }
}

TEST(TransitionToMain, ShowsFocusesCentresMainThenClosesLoginWithoutACloseRequest) {
  TestApp t;
  auto start = std::chrono::steady_clock::now();
  auto answer = call(t, "transition_to_main", Json{{"payload", {{"token", "tok"}, {"user", {{"n", "张"}}}, {"x", 1}}}});
  // Only a lower bound, since a busy machine may take longer than the delay.
  EXPECT_GE(std::chrono::steady_clock::now() - start, kHandOverDelay);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->is_null());
  EXPECT_EQ(t.shell.fake("main").calls, (Calls{"show", "set_focus", "center"}));
  EXPECT_EQ(t.shell.fake("login").calls, Calls{"destroy"});
  auto events = t.shell.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "login-success");
  EXPECT_EQ(to_text(events[0].payload), R"({"token":"tok","user":{"n":"张"}})");
  // A close request on "login" ends the program with status 0, so an unset status shows that the
  // window went another way.
  EXPECT_FALSE(t.shell.exit_status);
}

TEST(TransitionToMain, MissingWindowsAreSkippedAndBadArgumentsChangeNothing) {
  TestApp t;
  auto bad = call(t, "transition_to_main", Json{{"payload", {{"token", "t"}}}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "invalid args `payload` for command `transition_to_main`: missing field `user`");
  EXPECT_EQ(call(t, "transition_to_main").error(), "command transition_to_main missing required key payload");
  EXPECT_TRUE(t.shell.fake("main").calls.empty());
  EXPECT_TRUE(t.shell.fake("login").calls.empty());

  // Without "main" no event is sent, but "login" is still destroyed. The array form with a null
  // user is accepted here too.
  t.shell.windows.erase("main");
  auto answer = call(t, "transition_to_main", Json{{"payload", Json::array({"t", nullptr})}});
  ASSERT_TRUE(answer);
  EXPECT_TRUE(t.shell.events().empty());
  EXPECT_EQ(t.shell.fake("login").calls, Calls{"destroy"});
}

TEST(IsMainWindowActive, VisibleAndFocused) {
  struct Case {
    bool visible, focused, expected;
  } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
  for (const auto& c : cases) {
    TestApp t;
    t.shell.fake("main").visible = c.visible, t.shell.fake("main").focused = c.focused;
    EXPECT_EQ(to_text(*call(t, "is_main_window_active")), c.expected ? "true" : "false");
  }
  TestApp t;
  t.shell.windows.erase("main");
  EXPECT_EQ(to_text(*call(t, "is_main_window_active")), "false");
}

TEST(SendNativeNotification, PostsTitleAndBodyAndNamesTheFirstMissingKey) {
  TestApp t;
  EXPECT_EQ(to_text(*call(t, "send_native_notification", Json{{"title", "回复完成"}, {"body", "<b>"}})), "null");
  ASSERT_EQ(t.shell.notifications.size(), 1u);
  EXPECT_EQ(t.shell.notifications[0], std::make_pair(std::string("回复完成"), std::string("<b>")));
  EXPECT_EQ(call(t, "send_native_notification").error(), "command send_native_notification missing required key title");
  EXPECT_EQ(call(t, "send_native_notification", Json{{"title", "x"}}).error(),
            "command send_native_notification missing required key body");
  // Still the one from the first call: neither refused call posted anything.
  EXPECT_EQ(t.shell.notifications.size(), 1u);
}

}  // namespace
}  // namespace pelkin

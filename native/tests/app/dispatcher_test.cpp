#include "app/command_table.h"

#include <gtest/gtest.h>

#include <future>

#include "support/fake_shell.h"

namespace pelkin {
namespace {

using testing::TestApp;

// Calls a command through the dispatcher and waits for its answer.
Result<Json> call(TestApp& t, const std::string& name, Json args = Json::object(), bool* found = nullptr) {
  std::promise<Outcome> answer;
  Reply reply([&](Outcome o) { answer.set_value(std::move(o)); });
  bool handled = invoke_handler(t.app, Invocation{name, CommandArgs(name, std::move(args)), "main"}, reply);
  if (found) *found = handled;
  if (!handled) return fail("<not found>");
  return answer.get_future().get();
}

TEST(Dispatcher, SelectsByExactName) {
  TestApp t;
  for (const char* near : {"App_info", "app_info ", "app-info", "appinfo", ""}) {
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
  t.shell.windows.erase("main");
  EXPECT_EQ(to_text(*call(t, "show_window")), "null");
  EXPECT_EQ(to_text(*call(t, "hide_window")), "null");
}

}  // namespace
}  // namespace pelkin

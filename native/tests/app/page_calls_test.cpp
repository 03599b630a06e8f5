#include "app/page_calls.h"

#include <gtest/gtest.h>

#include <future>

#include "support/fake_shell.h"

namespace pelkin {
namespace {

using testing::TestApp;

TEST(PageCalls, EveryCommandIsCheckedAgainstTheCallersOrigin) {
  TestApp t;
  struct Case {
    const char* command;
    const char* window;
    bool local;
    const char* expected;  // the answer as text, or the error
  } cases[] = {
      {"app_info", "main", true, R"({"name":"Pelkin","version":"0.4.0","platform":"linux","is_desktop":true})"},
      {"app_info", "main", false, "Command app_info not allowed by ACL"},
      {"ssh_list_hosts", "main", false, "Command ssh_list_hosts not allowed by ACL"},  // refused before it runs
      {"ssh_exec", "login", false, "Command ssh_exec not allowed by ACL"},
      {"app_info", "settings", true, "Command app_info not allowed by ACL"},  // a window beyond the two
      {"plugin:window|is_maximized", "main", false, "Command plugin:window|is_maximized not allowed by ACL"},
      {"nope", "main", true, "Command nope not found"},
      {"nope", "main", false, "Command nope not allowed by ACL"},
  };
  for (const auto& c : cases) {
    std::promise<Outcome> answer;
    Reply reply([&](Outcome o) { answer.set_value(std::move(o)); });
    handle_page_call(t.app, PageCall{c.window, c.command, Json::object(), c.local}, reply);
    auto r = answer.get_future().get();
    EXPECT_EQ(r ? to_text(*r) : r.error(), c.expected) << c.command << " from " << c.window << (c.local ? "" : " (other origin)");
  }
}

}  // namespace
}  // namespace pelkin

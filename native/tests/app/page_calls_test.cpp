/*
 * Sends page calls through handle_page_call and compares each answer, or error text, with a table
 * row. The rows vary the calling window, whether its page is of the program's own origin, and the
 * command, so they pin down which calls are refused before a command runs and what the allowed
 * ones do. Rows of one test share a TestApp and run in order, so an earlier row can change the
 * state a later one sees.
 */
#include "app/page_calls.h"

#include <gtest/gtest.h>

#include <future>

#include "support/fake_shell.h"
#include "support/program_commands.h"

namespace pelkin {
namespace {

using testing::TestApp;

// One call and its expected answer. `args` comes last and has a default, so that rows without
// arguments can leave it out.
struct Case {
  const char* command;
  const char* window;
  bool local;
  const char* expected;  // the answer as text, or the error
  Json args = Json::object();
};

// Folds success and failure into one text, so that a single column can hold either: a null answer
// becomes "null", a refusal its message.
std::string answer(TestApp& t, const Case& c) {
  std::promise<Outcome> answer;
  Reply reply([&](Outcome o) { answer.set_value(std::move(o)); });
  handle_page_call(testing::program_commands(), t.app, PageCall{c.window, c.command, c.args, c.local}, reply);
  auto r = answer.get_future().get();
  return r ? to_text(*r) : r.error();
}

// Takes the array by reference, which keeps its length; as a plain pointer it could not be looped
// over this way.
template <std::size_t N>
void expect_answers(TestApp& t, const Case (&cases)[N]) {
  for (const auto& c : cases)
    EXPECT_EQ(answer(t, c), c.expected) << c.command << " from " << c.window << (c.local ? "" : " (other origin)");
}

TEST(PageCalls, EveryCommandIsCheckedAgainstTheCallersOrigin) {
  TestApp t;
  // The permission check comes before the lookup: "nope" is "not found" for a local page but "not
  // allowed" for another origin, which therefore gets the same answer for existing and unknown
  // commands.
  const Case cases[] = {
      {"app_info", "main", true, R"({"name":"Pelkin","version":"0.4.0","platform":"linux","is_desktop":true})"},
      {"app_info", "main", false, "Command app_info not allowed by ACL"},
      {"ssh_list_hosts", "main", false, "Command ssh_list_hosts not allowed by ACL"},  // refused before it runs
      {"ssh_exec", "login", false, "Command ssh_exec not allowed by ACL"},
      {"app_info", "settings", true, "Command app_info not allowed by ACL"},  // a window beyond the two
      {"plugin:window|is_maximized", "main", false, "Command plugin:window|is_maximized not allowed by ACL"},
      {"plugin:window|minimize", "settings", true, "Command plugin:window|minimize not allowed by ACL"},
      {"plugin:window|minimize", "mainx", true, "Command plugin:window|minimize not allowed by ACL"},  // whole label
      {"nope", "main", true, "Command nope not found"},
      {"nope", "main", false, "Command nope not allowed by ACL"},
  };
  expect_answers(t, cases);
}

// A plugin command runs only through its own entry: one the table lacks, even
// one of a whole plugin that has none, is refused like an ungranted one.
TEST(PageCalls, PluginCommandsWithoutAnEntryAreRefused) {
  TestApp t;
  // Unlike the plain "nope" above, an unknown plugin command is never reported as "not found", not
  // even a name without the "|" part.
  const Case cases[] = {
      {"plugin:window|set_size", "main", true, "Command plugin:window|set_size not allowed by ACL"},
      {"plugin:window|set_title", "login", true, "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:fs|write_file", "main", true, "Command plugin:fs|write_file not allowed by ACL"},
      {"plugin:menu|new", "main", true, "Command plugin:menu|new not allowed by ACL"},
      {"plugin:app|version", "login", true, "Command plugin:app|version not allowed by ACL"},
      {"plugin:updater|check", "main", true, "Command plugin:updater|check not allowed by ACL"},
      {"plugin:nope|x", "main", true, "Command plugin:nope|x not allowed by ACL"},
      {"plugin:window", "main", true, "Command plugin:window not allowed by ACL"},
  };
  expect_answers(t, cases);
}

TEST(PageCalls, PluginCommandsOfEveryBackEnd) {
  TestApp t;
  // The order matters: "main" answers true to is_maximized only because the row before toggled it,
  // while "login", asked first, is still false.
  const Case cases[] = {
      {"plugin:window|is_maximized", "login", true, "false"},
      {"plugin:window|toggle_maximize", "main", true, "null"},
      {"plugin:window|is_maximized", "main", true, "true"},
      {"plugin:window|minimize", "main", true, "null", {{"label", "login"}}},  // acts on the named window
      {"plugin:window|show", "main", true, "window not found", {{"label", "nope"}}},
      {"plugin:event|listen", "main", true, "7", {{"event", "probe"}, {"handler", 7}}},
      {"plugin:event|listen",
       "main",
       true,
       "command plugin:event|listen missing required key handler",
       {{"event", "probe"}}},
      {"plugin:event|emit_to", "main", true, "null", {{"event", "probe"}, {"target", "login"}, {"payload", {1}}}},
      {"plugin:fs|read_text_file", "main", true, "forbidden path: /etc/passwd", {{"path", "/etc/passwd"}}},
      {"plugin:fs|exists", "login", true, "forbidden path: $HOME/.ssh", {{"path", "$HOME/.ssh"}}},
  };
  expect_answers(t, cases);
  // The query is_maximized leaves no call behind, and the minimize sent from "main" with the label
  // "login" shows up on "login" alone.
  EXPECT_EQ(t.shell.fake("main").calls, (std::vector<std::string>{"toggle_maximize"}));
  EXPECT_EQ(t.shell.fake("login").calls, (std::vector<std::string>{"minimize"}));
  auto events = t.shell.events();
  // Only emit_to produced an event; the listen row merely got its handler number 7 back.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].window, "login");
  EXPECT_EQ(to_text(events[0].payload), "[1]");
}

}  // namespace
}  // namespace pelkin

#include <gtest/gtest.h>

#include <future>

#include "lib/shell/accelerator.h"
#include "lib/shell/fs_plugin.h"
#include "lib/shell/open_scope.h"
#include "support/fake_shell.h"

namespace pelkin {
namespace {

TEST(ShellOpen, OnlyWebMailAndTelephoneAddresses) {
  struct Case {
    const char* address;
    bool allowed;
  } cases[] = {
      {"https://example.com/a?b=c", true},
      {"HTTP://example.com", true},
      {"mailto:a@b.c", true},
      {"tel:+8610", true},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"ftp://x", false},
      {"https://a b", false},
      {"https://a\nb", false},
      {" https://a", false},
      {"", false},
      {"httpsx://a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(may_open_with_system(c.address), c.allowed) << c.address;
}

TEST(Accelerator, ProgramTextToGtkForm) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Super+Shift+A", "<Super><Shift>A"},
      {"cmd+shift+a", "<Super><Shift>a"},
      {"Ctrl+Alt+F5", "<Control><Alt>F5"},
      {"Hyper+A", "unknown modifier \"Hyper\" in shortcut Hyper+A"},
      {"Shift+Shift+A", "repeated modifier in shortcut Shift+Shift+A"},
      {"Super+Shift+", "no key in shortcut Super+Shift+"},
      {"A", "shortcut A has no modifier"},
  };
  for (const auto& c : cases) {
    auto r = gtk_accelerator(c.text);
    EXPECT_EQ(r ? *r : r.error(), c.expected) << c.text;
  }
}

TEST(FsPlugin, RefusesEveryPath) {
  testing::TestApp t;
  register_plugin("fs", fs_plugin);
  auto run = [&](const std::string& name, Json args) {
    std::promise<Outcome> answer;
    Reply reply([&](Outcome o) { answer.set_value(std::move(o)); });
    route_plugin_call(t.app, "main", name, CommandArgs(name, std::move(args)), reply);
    return answer.get_future().get();
  };
  EXPECT_EQ(run("plugin:fs|read_text_file", Json{{"path", "/etc/passwd"}}).error(), "forbidden path: /etc/passwd");
  EXPECT_EQ(run("plugin:fs|exists", Json{{"path", "$HOME/.ssh"}}).error(), "forbidden path: $HOME/.ssh");
  EXPECT_EQ(run("plugin:fs|write_file", Json{{"path", "/tmp/x"}}).error(), "Command write_file not found");
}

}  // namespace
}  // namespace pelkin

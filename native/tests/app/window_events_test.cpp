/*
 * Feeds window, tray and shortcut events to their handlers and checks what they do to the fake
 * shell's windows, notifications, events and exit status. The rule behind most cases is that
 * "main" is hidden or minimised rather than closed, while closing "login" or choosing "quit" ends
 * the program. The Setup tests then check the wiring: that setup hands these handlers to the
 * shell, and that its failures decide whether a close may hide "main" or must minimise it.
 */
#include "app/window_events.h"

#include <gtest/gtest.h>

#include "app/setup.h"
#include "support/fake_shell.h"

namespace pelkin {
namespace {

using testing::TestApp;
using Calls = std::vector<std::string>;

// Tells the user how to get the window back, so it is expected only where "main" is really hidden,
// not where it is minimised.
const char* kBody = "Pelkin 已最小化到后台，点击托盘图标或按 Super+Shift+A 唤醒";

TEST(WindowEvents, CloseOnMainHidesPreventsAndNotifies) {
  TestApp t;
  t.shell.fake("main").visible = true;
  CloseRequest request;
  on_window_event(t.app, t.shell.fake("main"), request);
  EXPECT_TRUE(request.prevented);
  EXPECT_EQ(t.shell.fake("main").calls, Calls{"hide"});
  ASSERT_EQ(t.shell.notifications.size(), 1u);
  EXPECT_EQ(t.shell.notifications[0], std::make_pair(std::string("Pelkin"), std::string(kBody)));
  // Closing "main" must leave the program running in the background.
  EXPECT_FALSE(t.shell.exit_status);
}

TEST(WindowEvents, CloseOnMainMinimisesWhenNothingCouldBringItBack) {
  TestApp t;
  // Has to be in place before the event, as the close handler decides by it. With both flags false
  // a hidden window would be out of reach, so it is minimised and no notification promises a way
  // back.
  t.states.manage(std::make_shared<WayBack>(WayBack{false, false}));
  CloseRequest request;
  on_window_event(t.app, t.shell.fake("main"), request);
  EXPECT_TRUE(request.prevented);
  EXPECT_EQ(t.shell.fake("main").calls, Calls{"minimize"});
  EXPECT_TRUE(t.shell.notifications.empty());
}

TEST(WindowEvents, CloseOnLoginEndsTheProgramAndOtherWindowsAreLeftAlone) {
  TestApp t;
  CloseRequest request;
  on_window_event(t.app, t.shell.fake("login"), request);
  // Status 0 is set and the close is let through, the reverse of what happens for "main".
  EXPECT_EQ(t.shell.exit_status, 0);
  EXPECT_FALSE(request.prevented);

  // A fresh app, since the first one already has its exit status set and could not show that this
  // close leaves it alone.
  TestApp u;
  testing::FakeWindow other("settings", true);
  CloseRequest other_request;
  on_window_event(u.app, other, other_request);
  EXPECT_FALSE(u.shell.exit_status);
  EXPECT_FALSE(other_request.prevented);
  EXPECT_TRUE(other.calls.empty());
}

TEST(WindowEvents, TrayIconEvents) {
  using K = TrayIconEvent::Kind;
  // Of a single click only the left button's release acts. If the press acted too, one click on a
  // hidden window would show it and at once hide it again. A double click shows the window even
  // when it is already visible, so it never toggles.
  struct Case {
    const char* name;
    TrayIconEvent event;
    bool visible;
    Calls expected;
  } cases[] = {
      {"left release, hidden", {K::click, MouseButton::left, ButtonState::released}, false, {"show", "set_focus"}},
      {"left release, shown", {K::click, MouseButton::left, ButtonState::released}, true, {"hide"}},
      {"left press", {K::click, MouseButton::left, ButtonState::pressed}, false, {}},
      {"right release", {K::click, MouseButton::right, ButtonState::released}, false, {}},
      {"middle release", {K::click, MouseButton::middle, ButtonState::released}, true, {}},
      {"left double",
       {K::double_click, MouseButton::left, ButtonState::pressed},
       true,
       {"show", "set_focus", "unminimize"}},
      {"right double", {K::double_click, MouseButton::right, ButtonState::pressed}, false, {}},
      {"enter", {K::enter}, false, {}},
      {"move", {K::move}, false, {}},
      {"leave", {K::leave}, false, {}},
  };
  for (const auto& c : cases) {
    // A new app for each row, so that `calls` holds this event's calls only.
    TestApp t;
    t.shell.fake("main").visible = c.visible;
    on_tray_icon_event(t.app, c.event);
    EXPECT_EQ(t.shell.fake("main").calls, c.expected) << c.name;
  }
  TestApp gone;
  gone.shell.windows.erase("main");
  on_tray_icon_event(gone.app, {K::click, MouseButton::left, ButtonState::released});  // nothing to act on
}

TEST(WindowEvents, TrayMenuItems) {
  TestApp t;
  on_tray_menu_event(t.app, "check_update");
  // No "unminimize" here, unlike the "show" item below.
  EXPECT_EQ(t.shell.fake("main").calls, (Calls{"show", "set_focus"}));
  auto events = t.shell.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].window, "");  // every window and native listener
  EXPECT_EQ(events[0].event, "check-update");
  EXPECT_TRUE(events[0].payload.is_null());

  // Calls pile up in the fake window, so they are cleared before each further item.
  t.shell.fake("main").calls.clear();
  on_tray_menu_event(t.app, "show");
  EXPECT_EQ(t.shell.fake("main").calls, (Calls{"show", "set_focus", "unminimize"}));
  t.shell.fake("main").calls.clear();
  on_tray_menu_event(t.app, "other");
  EXPECT_TRUE(t.shell.fake("main").calls.empty());
  EXPECT_FALSE(t.shell.exit_status);

  // With no windows left the first two items do nothing, and the event count stays at the 1 from
  // the start of the test. "quit" needs no window and still ends the program.
  t.shell.windows.clear();
  on_tray_menu_event(t.app, "check_update");
  on_tray_menu_event(t.app, "show");
  EXPECT_EQ(t.shell.events().size(), 1u) << "no main: check_update emits nothing";
  on_tray_menu_event(t.app, "quit");
  EXPECT_EQ(t.shell.exit_status, 0);
}

TEST(WindowEvents, ShortcutTogglesMainOnPressOnly) {
  // A minimised window can still count as visible, so the toggle looks at both flags: visible and
  // minimised is brought back, and only visible and not minimised is hidden. The release is
  // ignored, or each key press would toggle twice.
  struct Case {
    const char* name;
    ShortcutState state;
    bool visible, minimized;
    Calls expected;
  } cases[] = {
      {"release", ShortcutState::released, false, false, {}},
      {"hidden", ShortcutState::pressed, false, false, {"show", "set_focus", "unminimize"}},
      {"visible and minimised", ShortcutState::pressed, true, true, {"show", "set_focus", "unminimize"}},
      {"visible", ShortcutState::pressed, true, false, {"hide"}},
  };
  for (const auto& c : cases) {
    TestApp t;
    // A reference to the shell's own window, so the flags set here are the ones the handler reads.
    auto& main = t.shell.fake("main");
    main.visible = c.visible, main.minimized = c.minimized;
    toggle_main_window(t.app, c.state);
    EXPECT_EQ(main.calls, c.expected) << c.name;
  }
}

TEST(Setup, RegistersTheShortcutAndTheTrayAndHandsThemTheHandlers) {
  TestApp t;
  ::testing::internal::CaptureStderr();
  setup(t.app);
  // A setup without failures writes nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(t.shell.shortcut_text, "Super+Shift+A");
  ASSERT_TRUE(t.shell.tray);
  EXPECT_EQ(t.shell.tray->tooltip, "Pelkin — 珀岚智能");
  EXPECT_FALSE(t.shell.tray->menu_on_left_click);
  std::vector<std::pair<std::string, std::string>> menu;
  for (const auto& item : t.shell.tray->menu) menu.emplace_back(item.id, item.label);
  EXPECT_EQ(menu, (std::vector<std::pair<std::string, std::string>>{
                      {"show", "显示 Pelkin"}, {"check_update", "检查更新…"}, {"", ""}, {"quit", "退出 Pelkin"}}));

  // Fires the handlers the shell was given, each building on the last: the shortcut shows the
  // hidden window, so the tray click finds it visible and hides it.
  t.shell.shortcut(ShortcutState::pressed);
  EXPECT_TRUE(t.shell.fake("main").visible);
  t.shell.tray_icon({TrayIconEvent::Kind::click, MouseButton::left, ButtonState::released});
  EXPECT_FALSE(t.shell.fake("main").visible);
  t.shell.tray_menu("quit");
  EXPECT_EQ(t.shell.exit_status, 0);
}

TEST(Setup, WritesOneLinePerFailureAndGoesOn) {
  TestApp t;
  t.shell.shortcut_failure = "taken";
  t.shell.tray_failure = "no watcher";
  // Installs the close handler that is called through the shell further down.
  register_window_events(t.app);
  ::testing::internal::CaptureStderr();
  setup(t.app);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Pelkin] 注册全局快捷键失败: taken\n[Pelkin] 托盘创建失败（不影响启动）: no watcher\n");
  // With no way back, closing "main" must not hide it.
  CloseRequest request;
  t.shell.close_handler(t.shell.fake("main"), request);
  EXPECT_EQ(t.shell.fake("main").calls, Calls{"minimize"});

  TestApp u;
  u.shell.tray_failure = "no watcher";  // the shortcut alone still brings main back
  ::testing::internal::CaptureStderr();
  setup(u.app);
  (void)::testing::internal::GetCapturedStderr();
  CloseRequest hidden;
  // One way back is enough: with the shortcut registered, the close hides the window although the
  // tray failed.
  on_window_event(u.app, u.shell.fake("main"), hidden);
  EXPECT_EQ(u.shell.fake("main").calls, Calls{"hide"});
}

}  // namespace
}  // namespace pelkin

/*
 * Lets code written against Shell run in a test without a display. FakeShell owns the windows and
 * puts events and notifications into lists under one mutex, while the handlers for closing, the
 * shortcut and the tray are stored for a test to call itself. TestApp builds an App on such a
 * shell, and takes a ManualClock where a test must decide how time passes. The failure texts have
 * to be set before the call they are to affect.
 */
#pragma once
// A display-free Shell for tests: windows are plain flags, events and
// notifications are recorded, and "main thread" work runs at once.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/app.h"
#include "lib/shell/shell.h"

namespace pelkin::testing {

// Each action is logged before its flag changes, and the flags are independent: focusing one
// window leaves another's `focused` set, and hiding one keeps `minimized` as it was.
class FakeWindow final : public Window {
  std::string label_;

 public:
  explicit FakeWindow(std::string label, bool visible = false) : label_(std::move(label)), visible(visible) {}
  const std::string& label() const override { return label_; }
  Status show() override { return log("show"), visible = true, done(); }
  Status hide() override { return log("hide"), visible = false, done(); }
  Status set_focus() override { return log("set_focus"), focused = true, done(); }
  Status unminimize() override { return log("unminimize"), minimized = false, done(); }
  Status minimize() override { return log("minimize"), minimized = true, done(); }
  Status maximize() override { return log("maximize"), maximized = true, done(); }
  Status unmaximize() override { return log("unmaximize"), maximized = false, done(); }
  Status toggle_maximize() override { return log("toggle_maximize"), maximized = !maximized, done(); }
  Status center() override { return log("center"), done(); }
  Status start_dragging() override { return log("start_dragging"), done(); }
  // Only logged: no close handler runs, so a test that wants one calls the shell's close_handler
  // itself.
  Status request_close() override { return log("request_close"), done(); }
  // The object stays in the shell's map, so window() still finds it and its calls can be read
  // afterwards.
  Status destroy() override { return log("destroy"), destroyed = true, done(); }
  Result<bool> is_visible() override { return visible; }
  Result<bool> is_minimized() override { return minimized; }
  Result<bool> is_focused() override { return focused; }
  Result<bool> is_maximized() override { return maximized; }
  Result<bool> is_fullscreen() override { return false; }

  std::vector<std::string> calls;
  bool visible = false, focused = false, minimized = false, maximized = false, destroyed = false;

 private:
  void log(const char* what) { calls.emplace_back(what); }
};

struct EmittedEvent {
  std::string window;  // empty: every window
  std::string event;
  Json payload;
};

class FakeShell final : public Shell {
 public:
  FakeShell() {
    windows["login"] = std::make_unique<FakeWindow>("login", true);
    windows["main"] = std::make_unique<FakeWindow>("main", false);
  }

  Window* window(std::string_view label) override {
    auto it = windows.find(std::string(label));
    return it == windows.end() ? nullptr : it->second.get();
  }
  // Throws std::out_of_range for an unknown label, where window() returns null.
  FakeWindow& fake(const std::string& label) { return *windows.at(label); }
  // Runs `work` on the calling thread and returns when it is done; the mutex is recursive so that
  // work may call this again without a deadlock.
  void run_on_main(const std::function<void()>& work) override {
    std::lock_guard lock(main_mutex_);  // one "main thread" at a time
    work();
  }
  void emit(std::string_view event, const Json& payload) override {
    // Called before mutex_ is taken, so a hook that blocks does not keep other threads from
    // recording, and it may call events() itself. emit_to skips the hook.
    if (before_emit) before_emit(event, payload);
    record({}, event, payload);
  }
  void emit_to(std::string_view label, std::string_view event, const Json& payload) override {
    record(std::string(label), event, payload);
  }
  Status notify(const std::string& title, const std::string& body) override {
    std::lock_guard lock(mutex_);
    notifications.emplace_back(title, body);
    return done();
  }
  // Keeps the status and returns, so the code after the call still runs; a second call overwrites
  // the first status.
  void exit(int status) override { exit_status = status; }
  void on_close_requested(std::function<void(Window&, CloseRequest&)> handler) override {
    close_handler = std::move(handler);
  }
  Status register_shortcut(const std::string& accelerator, std::function<void(ShortcutState)> handler) override {
    // A failure leaves the earlier text and handler as they were; a second success replaces them.
    if (shortcut_failure) return fail(*shortcut_failure);
    shortcut_text = accelerator, shortcut = std::move(handler);
    return done();
  }
  Status create_tray(const TraySpec& spec, std::function<void(const TrayIconEvent&)> on_icon,
                     std::function<void(const std::string&)> on_menu) override {
    if (tray_failure) return fail(*tray_failure);
    tray = spec, tray_icon = std::move(on_icon), tray_menu = std::move(on_menu);
    return done();
  }

  // Returns a copy, so the caller can go through it while other threads still emit.
  std::vector<EmittedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  std::map<std::string, std::unique_ptr<FakeWindow>> windows;
  std::vector<std::pair<std::string, std::string>> notifications;
  std::optional<int> exit_status;
  std::function<void(Window&, CloseRequest&)> close_handler;
  std::function<void(ShortcutState)> shortcut;
  std::string shortcut_text;
  std::optional<std::string> shortcut_failure, tray_failure;  // set to make setup's steps fail
  // Runs on the emitting thread before each event is kept (to hold a report); set before anything emits.
  std::function<void(std::string_view event, const Json& payload)> before_emit;
  std::optional<TraySpec> tray;
  std::function<void(const TrayIconEvent&)> tray_icon;
  std::function<void(const std::string&)> tray_menu;

 private:
  void record(std::string window, std::string_view event, const Json& payload) {
    std::lock_guard lock(mutex_);
    events_.push_back({std::move(window), std::string(event), payload});
  }
  mutable std::mutex mutex_;  // guards events_ and notifications
  std::recursive_mutex main_mutex_;
  std::vector<EmittedEvent> events_;
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
 public:
  time_point now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  // The clock starts at its epoch, so advance(1500ms) on a new one makes now() read 1.5 s.
  void advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
  }

 private:
  mutable std::mutex mutex_;
  time_point now_{};
};

// An App over a FakeShell with a real run time, for calling commands in tests.
struct TestApp {
  explicit TestApp(const Clock& clock = steady()) : runtime(clock), context(build_context(empty_assets())) {}
  static const Clock& steady() {
    static SteadyClock c;
    return c;
  }
  static const AssetStore& empty_assets() {
    static AssetStore store({}, {});
    return store;
  }
  FakeShell shell;
  Runtime runtime;
  StateRegistry states;
  EventHub events;
  MediaFiles media;
  CompiledContext context;
  // Declared last because members are built in this order and torn down in reverse: the others
  // exist before `app` is built and until it is gone.
  App app{shell, runtime, states, events, media, context};
};

}  // namespace pelkin::testing

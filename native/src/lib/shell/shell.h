#pragma once
// The desktop-shell interface: everything the program asks of the windowing
// system. Only the back end in src/shell_gtk includes GTK or WebKit; a macOS
// back end would implement the same two classes.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace pelkin {

// One window, found by label. Call only on the main thread (tasks use Shell::run_on_main).
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status set_focus() = 0;
  virtual Status unminimize() = 0;
  virtual Status minimize() = 0;
  virtual Status maximize() = 0;
  virtual Status unmaximize() = 0;
  virtual Status toggle_maximize() = 0;
  virtual Status center() = 0;
  virtual Status start_dragging() = 0;
  // A close request: goes through the window-event handler, which may prevent it.
  virtual Status request_close() = 0;
  // Closes the window without a close request (the login hand-over's close).
  virtual Status destroy() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_minimized() = 0;
  virtual Result<bool> is_focused() = 0;
  virtual Result<bool> is_maximized() = 0;
  virtual Result<bool> is_fullscreen() = 0;
};

// A close request on a window; the handler may keep the window open.
struct CloseRequest {
  bool prevented = false;
  void prevent() { prevented = true; }
};

enum class MouseButton { left, right, middle };
enum class ButtonState { pressed, released };

struct TrayIconEvent {
  enum class Kind { click, double_click, enter, move, leave } kind;
  MouseButton button = MouseButton::left;
  ButtonState state = ButtonState::released;
};

struct TrayMenuItem {
  std::string id;     // empty for a separator
  std::string label;
};

struct TraySpec {
  std::string tooltip;
  std::vector<TrayMenuItem> menu;
  bool menu_on_left_click = false;
};

enum class ShortcutState { pressed, released };

class Shell {
 public:
  virtual ~Shell() = default;

  // Main thread only; nullptr when no window has that label.
  virtual Window* window(std::string_view label) = 0;
  // Runs `work` on the main thread and returns when it has run (at once when already there).
  virtual void run_on_main(const std::function<void()>& work) = 0;

  // Delivers an event to every listener in every window (any thread).
  virtual void emit(std::string_view event, const Json& payload) = 0;
  // Delivers an event to the listeners of one window (any thread).
  virtual void emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;

  // A system notification with a title and a body (any thread).
  virtual Status notify(const std::string& title, const std::string& body) = 0;

  // Ends the event loop; the process exits with `status`.
  virtual void exit(int status) = 0;

  // Main thread only.
  virtual void on_close_requested(std::function<void(Window&, CloseRequest&)> handler) = 0;
  virtual Status register_shortcut(const std::string& accelerator,
                                   std::function<void(ShortcutState)> handler) = 0;
  virtual Status create_tray(const TraySpec& spec, std::function<void(const TrayIconEvent&)> on_icon,
                             std::function<void(const std::string& item_id)> on_menu) = 0;
};

}  // namespace pelkin

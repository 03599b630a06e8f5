#include "navigation_policy.h"

#include <string>

#include "base/fatal.h"
#include "lib/shell/navigation.h"
#include "system_open.h"

namespace pelkin {

namespace {

std::string address_of(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

// What the window does not load itself: a web or mail address opens outside, anything else is refused.
void send_away(const std::string& address) {
  if (choose_navigation(address) == NavigationChoice::open_outside) {
    if (auto opened = open_with_system(address); !opened)
      write_report("[Pelkin] 无法打开 " + address + ": " + opened.error());
  } else {
    write_report("[Pelkin] 已拒绝跳转到 " + address.substr(0, 200));
  }
}

gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  bool navigation = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION;
  if (!navigation && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;  // responses go on as usual
  gboolean handled = FALSE;
  run_on_main_guarded([&] {
    std::string address = address_of(
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    if (navigation && choose_navigation(address) == NavigationChoice::stay) return;  // the default: go there
    webkit_policy_decision_ignore(decision);
    send_away(address);
    handled = TRUE;
  });
  return handled;
}

// window.open: the program opens no further windows.
GtkWidget* create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  run_on_main_guarded([&] { send_away(address_of(action)); });
  return nullptr;
}

}  // namespace

void keep_on_own_pages(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(create), nullptr);
}

}  // namespace pelkin

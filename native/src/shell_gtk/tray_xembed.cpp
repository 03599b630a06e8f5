// The tray icon for XEmbed system trays (panels without StatusNotifierItem
// support). GtkStatusIcon is deprecated but is GTK 3's only XEmbed tray icon.
#include <gtk/gtk.h>

#include <list>

#include "base/fatal.h"
#include "gobject_ptr.h"
#include "icon_sizes.h"
#include "tray.h"

// Last: Xlib defines Status as a macro.
#include <gdk/gdkx.h>
#undef Status

namespace pelkin {

namespace {

// True only when the default display is an X11 one and some client owns the selection for its
// screen, e.g. _NET_SYSTEM_TRAY_S0 for screen 0; a tray manager holds that selection while it
// runs. The backend test has to come first, since the calls after it work only on an X11 display.
bool xembed_tray_present() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  int screen = gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display));
  std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  return XGetSelectionOwner(x, gdk_x11_get_xatom_by_name_for_display(display, selection.c_str())) != None;
}

// GDK numbers the middle button 2 and the right one 3; every other number, such as 1 or 8, is
// reported as left.
MouseButton button_of(guint button) {
  return button == 3 ? MouseButton::right : button == 2 ? MouseButton::middle : MouseButton::left;
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

class XembedTray final : public Tray {
 public:
  XembedTray(const TraySpec& spec, const WindowIcon& icon, TrayHandlers handlers) : handlers_(std::move(handlers)) {
    icon_ = gtk_status_icon_new();
    if (GdkPixbuf* pixbuf = icon_at(icon, 64)) gtk_status_icon_set_from_pixbuf(icon_, pixbuf);
    gtk_status_icon_set_tooltip_text(icon_, spec.tooltip.c_str());
    menu_ = GTK_MENU(gtk_menu_new());
    // Gives the tray a reference of its own, which the destructor's last unref returns.
    g_object_ref_sink(menu_);
    for (const auto& item : spec.menu) {
      GtkWidget* entry =
          item.id.empty() ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(item.label.c_str());
      if (!item.id.empty()) {
        // The entry points at the list's copy, not into `spec`, which may be gone when the user
        // picks the entry. A std::list leaves its elements in place as more are added, where a
        // growing vector would move them.
        ids_.push_back(item.id);
        g_object_set_data(G_OBJECT(entry), "pelkin-item", &ids_.back());
        g_signal_connect(entry, "activate", G_CALLBACK(chosen), this);
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), entry);
    }
    gtk_widget_show_all(GTK_WIDGET(menu_));
    g_signal_connect(icon_, "button-press-event", G_CALLBACK(pressed), this);
    g_signal_connect(icon_, "button-release-event", G_CALLBACK(released), this);
    g_signal_connect(icon_, "popup-menu", G_CALLBACK(popup), this);
    gtk_status_icon_set_visible(icon_, TRUE);
  }

  ~XembedTray() override {
    // The icon's callbacks hold a raw `this`, so they are cut off before the icon is released.
    // Destroying the menu takes its entries and their "activate" handlers with it; ids_ is a
    // member, so it outlives them.
    g_signal_handlers_disconnect_by_data(icon_, this);
    g_object_unref(icon_);
    gtk_widget_destroy(GTK_WIDGET(menu_));
    g_object_unref(menu_);
  }

 private:
  // GDK sends the second plain press before the double-press event, so a double click reaches
  // on_icon as press, release, press, double_click, release. A triple press matches neither branch
  // and is dropped.
  static gboolean pressed(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    auto* tray = static_cast<XembedTray*>(self);
    run_on_main_guarded([&] {
      if (event->type == GDK_2BUTTON_PRESS)
        tray->handlers_.on_icon({TrayIconEvent::Kind::double_click, button_of(event->button), ButtonState::pressed});
      else if (event->type == GDK_BUTTON_PRESS)
        tray->handlers_.on_icon({TrayIconEvent::Kind::click, button_of(event->button), ButtonState::pressed});
    });
    return FALSE;  // the right button still opens the menu
  }

  static gboolean released(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
    auto* tray = static_cast<XembedTray*>(self);
    run_on_main_guarded([&] {
      tray->handlers_.on_icon({TrayIconEvent::Kind::click, button_of(event->button), ButtonState::released});
    });
    return FALSE;
  }

  // With a null trigger event GTK places the menu by the event it is handling now, so the button
  // and time arguments go unused.
  static void popup(GtkStatusIcon*, guint, guint, gpointer self) {
    gtk_menu_popup_at_pointer(static_cast<XembedTray*>(self)->menu_, nullptr);
  }

  static void chosen(GtkMenuItem* entry, gpointer self) {
    auto* id = static_cast<std::string*>(g_object_get_data(G_OBJECT(entry), "pelkin-item"));
    run_on_main_guarded([&] { static_cast<XembedTray*>(self)->handlers_.on_menu(*id); });
  }

  TrayHandlers handlers_;
  GtkStatusIcon* icon_ = nullptr;
  GtkMenu* menu_ = nullptr;
  std::list<std::string> ids_;  // stable addresses for the menu entries
};

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace

Result<std::unique_ptr<Tray>> create_xembed_tray(const TraySpec& spec, const WindowIcon& icon, TrayHandlers handlers) {
  if (!xembed_tray_present()) return fail("no XEmbed system tray on the display");
  return std::unique_ptr<Tray>(new XembedTray(spec, icon, std::move(handlers)));
}

}  // namespace pelkin

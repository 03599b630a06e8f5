// The tray icon as a StatusNotifierItem with a com.canonical.dbusmenu menu,
// both served on the session bus from the main thread.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <unistd.h>

#include "base/fatal.h"
#include "gobject_ptr.h"
#include "icon_sizes.h"
#include "tray.h"

namespace pelkin {

namespace {

// The watcher is given only a bus name, and panels then look for the item at this conventional
// path. The menu's path is announced through the Menu property instead.
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
// Applies to each call separately: the two blocking calls in start that use it can together wait
// up to 10 seconds.
constexpr int kBusTimeoutMs = 5000;

// start picks the interfaces by position, the item as 0 and the menu as 1, so their order matters.
// GDBus checks incoming arguments against these signatures before calling handle, whose
// g_variant_get formats must match them.
constexpr const char* kInterfaces = R"XML(<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
 </interface>
 <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
   <arg type="i" name="parentId" direction="in"/><arg type="i" name="recursionDepth" direction="in"/>
   <arg type="as" name="propertyNames" direction="in"/>
   <arg type="u" name="revision" direction="out"/><arg type="(ia{sv}av)" name="layout" direction="out"/>
  </method>
  <method name="GetGroupProperties">
   <arg type="ai" name="ids" direction="in"/><arg type="as" name="propertyNames" direction="in"/>
   <arg type="a(ia{sv})" name="properties" direction="out"/>
  </method>
  <method name="GetProperty">
   <arg type="i" name="id" direction="in"/><arg type="s" name="name" direction="in"/>
   <arg type="v" name="value" direction="out"/>
  </method>
  <method name="Event">
   <arg type="i" name="id" direction="in"/><arg type="s" name="eventId" direction="in"/>
   <arg type="v" name="data" direction="in"/><arg type="u" name="timestamp" direction="in"/>
  </method>
  <method name="EventGroup">
   <arg type="a(isvu)" name="events" direction="in"/><arg type="ai" name="idErrors" direction="out"/>
  </method>
  <method name="AboutToShow"><arg type="i" name="id" direction="in"/><arg type="b" name="needUpdate" direction="out"/></method>
  <method name="AboutToShowGroup">
   <arg type="ai" name="ids" direction="in"/><arg type="ai" name="updatesNeeded" direction="out"/>
   <arg type="ai" name="idErrors" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated"><arg type="a(ia{sv})" name="updatedProps"/><arg type="a(ias)" name="removedProps"/></signal>
  <signal name="LayoutUpdated"><arg type="u" name="revision"/><arg type="i" name="parent"/></signal>
 </interface>
</node>)XML";

// Takes over the error and frees it, so it must not be null and the caller must not use it
// afterwards. Stripping removes the "GDBus.Error:..." prefix that GDBus puts before a remote
// message.
std::string bus_error_text(GError* error) {
  g_dbus_error_strip_remote_error(error);
  std::string text = error->message;
  g_error_free(error);
  return text;
}

// The icon in the item's pixel format: ARGB32 in network byte order, one entry per size.
GVariant* icon_pixmaps(const WindowIcon& icon) {
  GVariantBuilder sizes;
  g_variant_builder_init(&sizes, G_VARIANT_TYPE("a(iiay)"));
  for (int size : {22, 32, 64}) {
    GdkPixbuf* scaled = icon_at(icon, size);
    // A size that cannot be made ends the list; the sizes before it are kept, and the array may be
    // empty.
    if (!scaled) break;
    const guint8* pixels = gdk_pixbuf_read_pixels(scaled);
    // Rows can be padded, so a row starts at y * stride and not at y * size * 4. The pixel reads
    // below rely on four bytes per pixel.
    int stride = gdk_pixbuf_get_rowstride(scaled);
    GByteArray* argb = g_byte_array_sized_new(guint(size * size * 4));
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const guint8* p = pixels + y * stride + x * 4;
        // RGBA becomes ARGB: the bytes 10 20 30 FF are written as FF 10 20 30. Writing single
        // bytes keeps this order on any host.
        guint8 px[4] = {p[3], p[0], p[1], p[2]};
        g_byte_array_append(argb, px, 4);
      }
    }
    GBytes* bytes = g_byte_array_free_to_bytes(argb);
    g_variant_builder_add(&sizes, "(ii@ay)", size, size, g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE));
    // The variant holds its own reference to the bytes.
    g_bytes_unref(bytes);
  }
  // Sinking the floating reference makes the caller the owner; SniTray releases it in its
  // destructor.
  return g_variant_ref_sink(g_variant_builder_end(&sizes));
}

// One tray item and its menu on the session bus. Construction only stores data; start does the bus
// work. Calls then arrive through method_call and handle, which answers them and passes clicks to
// the handlers through menu_event or icon_event, while property reads go through get_property.
// GDBus holds the raw `this` pointer, so the object must stay at one address until the destructor
// has unregistered it.
class SniTray final : public Tray {
 public:
  SniTray(const TraySpec& spec, const WindowIcon& icon, TrayHandlers handlers)
      : spec_(spec), handlers_(std::move(handlers)), pixmaps_(icon_pixmaps(icon)) {}

  // Each step tests what it undoes, so this also cleans up after a start that failed halfway. The
  // watch and both objects go before the members do, because their callbacks use `this`.
  ~SniTray() override {
    if (watch_) g_bus_unwatch_name(watch_);
    if (item_id_) g_dbus_connection_unregister_object(bus_.get(), item_id_);
    if (menu_id_) g_dbus_connection_unregister_object(bus_.get(), menu_id_);
    // The session connection is shared within the process and can outlive the tray, so the name is
    // given back explicitly. The call has no callback and needs nothing from this object later.
    if (owns_name_)
      g_dbus_connection_call(bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "ReleaseName", g_variant_new("(s)", name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                             nullptr, nullptr, nullptr);
    if (node_) g_dbus_node_info_unref(node_);
    g_variant_unref(pixmaps_);
  }

  // The objects are exported before the name is requested and the watcher told, so a panel that
  // reacts at once finds them in place. The first failing step returns its error and leaves the
  // undoing to the destructor.
  Status start() {
    GError* error = nullptr;
    bus_ = GObjectPtr<GDBusConnection>(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus_) return fail("no session bus: " + bus_error_text(error));
    node_ = g_dbus_node_info_new_for_xml(kInterfaces, &error);
    if (!node_) return fail(bus_error_text(error));

    // The setter is null because every property in the XML is read-only.
    static const GDBusInterfaceVTable vtable = {method_call, get_property, nullptr, {}};
    item_id_ =
        g_dbus_connection_register_object(bus_.get(), kItemPath, node_->interfaces[0], &vtable, this, nullptr, &error);
    if (!item_id_) return fail(bus_error_text(error));
    menu_id_ =
        g_dbus_connection_register_object(bus_.get(), kMenuPath, node_->interfaces[1], &vtable, this, nullptr, &error);
    if (!menu_id_) return fail(bus_error_text(error));

    // Process 4321 asks for "org.kde.StatusNotifierItem-4321-1". The process number keeps programs
    // apart; the fixed 1 allows for one item per process, as does the single object path.
    name_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";
    GVariant* owner =
        g_dbus_connection_call_sync(bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", name_.c_str(), 4u /* do not queue */),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &error);
    if (!owner) return fail(bus_error_text(error));
    guint32 reply = 0;
    g_variant_get(owner, "(u)", &reply);
    g_variant_unref(owner);
    // In the bus protocol 1 means the name was acquired and 4 that this connection already owned
    // it; other replies mean it is not ours.
    if (reply != 1 && reply != 4) return fail("the bus name " + name_ + " is taken");
    owns_name_ = true;

    // Blocking here lets start report a missing watcher, so that the caller learns the item was
    // not taken.
    GVariant* registered = g_dbus_connection_call_sync(
        bus_.get(), kWatcher, "/StatusNotifierWatcher", kWatcher, "RegisterStatusNotifierItem",
        g_variant_new("(s)", name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &error);
    if (!registered) return fail(bus_error_text(error));
    g_variant_unref(registered);

    // A panel that restarts brings up a new watcher, which must learn of the item again.
    watch_ = g_bus_watch_name_on_connection(bus_.get(), kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE, watcher_appeared,
                                            nullptr, this, nullptr);
    return done();
  }

 private:
  int item_count() const { return int(spec_.menu.size()); }
  // Menu ids are positions plus one, since dbusmenu reserves 0 for the root. With three entries, 1
  // to 3 are items, while 0, 4 and -1 are not.
  bool is_item(int id) const { return id >= 1 && id <= item_count(); }

  // Callers must pass 0 or an id that is_item accepts, since the index is not checked here. The
  // result is a floating variant, which the container it is put into takes over. An entry with an
  // empty id is a separator and gets no label.
  GVariant* item_properties(int id) const {
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    if (id == 0) {
      g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
    } else if (spec_.menu[id - 1].id.empty()) {
      g_variant_builder_add(&props, "{sv}", "type", g_variant_new_string("separator"));
    } else {
      g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(spec_.menu[id - 1].label.c_str()));
      g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(TRUE));
      g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
    }
    return g_variant_builder_end(&props);
  }

  // The menu is one level deep: only the root gets children, and they are built with with_children
  // false, which ends the recursion. With three entries, layout(0, true) holds items 1, 2 and 3,
  // each with an empty child list.
  GVariant* layout(int id, bool with_children) const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (id == 0 && with_children)
      for (int child = 1; child <= item_count(); ++child) g_variant_builder_add(&children, "v", layout(child, false));
    // Passing the builder for "av" also ends it, so it needs no separate clean-up.
    return g_variant_new("(i@a{sv}av)", id, item_properties(id), &children);
  }

  // A menu item was chosen; true when the id names one.
  bool menu_event(int id, const char* event) {
    if (!is_item(id)) return false;
    const auto& item = spec_.menu[id - 1];
    // Panels also send events such as "hovered" or "opened", which are accepted without effect.
    // Separators have no id to report.
    if (g_strcmp0(event, "clicked") == 0 && !item.id.empty()) handlers_.on_menu(item.id);
    return true;
  }

  void icon_event(const char* method) {
    // Activate is the primary (left) click; SecondaryActivate the middle click.
    if (g_strcmp0(method, "Activate") == 0) {
      // Activate is a single call with no separate press and release, so it is reported as one
      // finished click.
      handlers_.on_icon({TrayIconEvent::Kind::click, MouseButton::left, ButtonState::released});
    } else if (g_strcmp0(method, "SecondaryActivate") == 0) {
      handlers_.on_icon({TrayIconEvent::Kind::click, MouseButton::middle, ButtonState::released});
    }
  }

  // Serves both interfaces by method name alone, which works because no name occurs in both. Each
  // branch answers the call exactly once, and those that run a handler answer before running it.
  void handle(const char* method, GVariant* params, GDBusMethodInvocation* call) {
    if (g_strcmp0(method, "GetLayout") == 0) {
      gint32 parent = 0, depth = 0;
      // The requested property names are skipped: the reply carries all properties an item has.
      g_variant_get(params, "(ii@as)", &parent, &depth, nullptr);
      if (parent != 0 && !is_item(parent))
        return g_dbus_method_invocation_return_dbus_error(call, "com.canonical.dbusmenu.Error", "no such item");
      // A depth of 0 asks for the item alone. With only one level below the root, 1 and -1 (no
      // limit) give the same layout.
      g_dbus_method_invocation_return_value(call,
                                            g_variant_new("(u@(ia{sv}av))", revision_, layout(parent, depth != 0)));
    } else if (g_strcmp0(method, "GetGroupProperties") == 0) {
      GVariantIter* ids = nullptr;
      g_variant_get(params, "(ai@as)", &ids, nullptr);
      GVariantBuilder out;
      g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
      gint32 id = 0;
      // Unknown ids are left out without an error: with three entries, asking for 0, 2 and 9
      // returns 0 and 2.
      while (g_variant_iter_next(ids, "i", &id))
        if (id == 0 || is_item(id)) g_variant_builder_add(&out, "(i@a{sv})", id, item_properties(id));
      g_variant_iter_free(ids);
      g_dbus_method_invocation_return_value(call, g_variant_new("(a(ia{sv}))", &out));
    } else if (g_strcmp0(method, "GetProperty") == 0) {
      gint32 id = 0;
      const char* name = nullptr;
      g_variant_get(params, "(i&s)", &id, &name);
      GVariant* value = nullptr;
      if (id == 0 || is_item(id)) {
        // The floating variant is sunk so that it can be released after the lookup; the value
        // found carries its own reference, dropped once the reply has been built.
        GVariant* props = g_variant_ref_sink(item_properties(id));
        value = g_variant_lookup_value(props, name, nullptr);
        g_variant_unref(props);
      }
      if (!value)
        return g_dbus_method_invocation_return_dbus_error(call, "com.canonical.dbusmenu.Error", "no such property");
      g_dbus_method_invocation_return_value(call, g_variant_new("(v)", value));
      g_variant_unref(value);
    } else if (g_strcmp0(method, "Event") == 0) {
      gint32 id = 0;
      const char* event = nullptr;
      g_variant_get(params, "(i&s@vu)", &id, &event, nullptr, nullptr);
      // Copied because the text lies inside params, which answering the call can release.
      std::string chosen = event;
      g_dbus_method_invocation_return_value(call, nullptr);  // answered first: the item may end the program
      menu_event(id, chosen.c_str());
    } else if (g_strcmp0(method, "EventGroup") == 0) {
      GVariantIter* events = nullptr;
      g_variant_get(params, "(a(isvu))", &events);
      // Choices are gathered first and run after the answer, for the same reason as in Event; the
      // strings are copies that outlive params.
      std::vector<std::pair<int, std::string>> chosen;
      GVariantBuilder errors;
      g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
      gint32 id = 0;
      const char* event = nullptr;
      while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
        // With three entries, events for 2 and 9 queue the first and report 9 in idErrors.
        if (is_item(id))
          chosen.emplace_back(id, event);
        else
          g_variant_builder_add(&errors, "i", id);
      }
      g_variant_iter_free(events);
      g_dbus_method_invocation_return_value(call, g_variant_new("(ai)", &errors));
      for (const auto& [item, what] : chosen) menu_event(item, what.c_str());
    } else if (g_strcmp0(method, "AboutToShow") == 0) {
      // The menu is fixed at construction, so a layout the panel has already fetched stays valid.
      g_dbus_method_invocation_return_value(call, g_variant_new("(b)", FALSE));
    } else if (g_strcmp0(method, "AboutToShowGroup") == 0) {
      g_dbus_method_invocation_return_value(
          call, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                              g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
    } else {
      // These item methods have no output arguments, so an empty reply completes them. It goes out
      // before the click handler runs.
      g_dbus_method_invocation_return_value(call, nullptr);
      icon_event(method);  // ContextMenu and Scroll change nothing
    }
  }

  // Returns a variant for GDBus to take over, or null for an unknown name, which get_property
  // turns into an error. Names are compared only after the interface, since both interfaces have a
  // Status with different values.
  GVariant* property(const char* interface, const char* name) const {
    if (g_strcmp0(interface, "com.canonical.dbusmenu") == 0) {
      if (g_strcmp0(name, "Version") == 0) return g_variant_new_uint32(3);
      if (g_strcmp0(name, "TextDirection") == 0) return g_variant_new_string("ltr");
      if (g_strcmp0(name, "Status") == 0) return g_variant_new_string("normal");
      if (g_strcmp0(name, "IconThemePath") == 0) return g_variant_new_strv(nullptr, 0);
      return nullptr;
    }
    if (g_strcmp0(name, "Category") == 0) return g_variant_new_string("ApplicationStatus");
    if (g_strcmp0(name, "Id") == 0) return g_variant_new_string("pelkin");
    if (g_strcmp0(name, "Title") == 0) return g_variant_new_string("Pelkin");
    if (g_strcmp0(name, "Status") == 0) return g_variant_new_string("Active");
    if (g_strcmp0(name, "WindowId") == 0) return g_variant_new_int32(0);
    // pixmaps_ is already owned by the tray, so each reader gets an extra reference; without it,
    // GDBus would release the tray's own.
    if (g_strcmp0(name, "IconPixmap") == 0) return g_variant_ref(pixmaps_);
    // The fields are icon name, icon pixmaps, title and text; the tooltip goes in as the title.
    if (g_strcmp0(name, "ToolTip") == 0)
      return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                           spec_.tooltip.c_str(), "");
    // True asks the panel to open the menu on a left click instead of calling Activate.
    if (g_strcmp0(name, "ItemIsMenu") == 0) return g_variant_new_boolean(spec_.menu_on_left_click);
    if (g_strcmp0(name, "Menu") == 0) return g_variant_new_object_path(kMenuPath);
    // The suffix covers IconName, OverlayIconName and AttentionIconName.
    if (g_str_has_suffix(name, "IconName")) return g_variant_new_string("");
    return nullptr;
  }

  static void method_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* params,
                          GDBusMethodInvocation* call, gpointer self) {
    run_on_main_guarded([&] { static_cast<SniTray*>(self)->handle(method, params, call); });
  }

  // GDBus expects an error whenever null is returned, so value starts as null and the error is set
  // after the guarded lookup.
  static GVariant* get_property(GDBusConnection*, const char*, const char*, const char* interface, const char* name,
                                GError** error, gpointer self) {
    GVariant* value = nullptr;
    run_on_main_guarded([&] { value = static_cast<SniTray*>(self)->property(interface, name); });
    if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return value;
  }

  // The watch also reports a watcher that is already running. That first report follows the
  // registration in start and is only noted; when a panel restarts, the next report registers the
  // item again.
  static void watcher_appeared(GDBusConnection* bus, const char*, const char*, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    if (!self->seen_watcher_) {
      self->seen_watcher_ = true;  // the watcher the item has just registered with
      return;
    }
    // Sent without waiting, so a slow watcher does not hold up the main loop. With no callback,
    // the tray may be gone before the reply comes.
    g_dbus_connection_call(bus, kWatcher, "/StatusNotifierWatcher", kWatcher, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", self->name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs,
                           nullptr, nullptr, nullptr);
  }

  // Copies, so the caller's spec need not outlive the tray and menu ids keep pointing at the same
  // entries.
  TraySpec spec_;
  TrayHandlers handlers_;
  GVariant* pixmaps_;
  GObjectPtr<GDBusConnection> bus_;
  GDBusNodeInfo* node_ = nullptr;
  // GLib never hands out 0 for these, so 0 marks what has not been set up.
  guint item_id_ = 0, menu_id_ = 0, watch_ = 0;
  std::string name_;
  bool owns_name_ = false;
  bool seen_watcher_ = false;
  // Stays at 1 because the layout never changes.
  guint32 revision_ = 1;
};

}  // namespace

// The tray is on the heap before start registers its address, and moving the unique_ptr does not
// change that address. If start fails, TRY returns the error and the tray's destructor undoes the
// steps already taken.
Result<std::unique_ptr<Tray>> create_sni_tray(const TraySpec& spec, const WindowIcon& icon, TrayHandlers handlers) {
  auto tray = std::make_unique<SniTray>(spec, icon, std::move(handlers));
  TRY(tray->start());
  return std::unique_ptr<Tray>(std::move(tray));
}

}  // namespace pelkin

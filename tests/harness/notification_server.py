#!/usr/bin/env python3
"""A desktop notification server for tests: prints one JSON line per
notification it receives ({"app_name", "summary", "body", "actions", "hints"})."""
import json

from gi.repository import Gio, GLib

from bus_service import serve

XML = """<node><interface name="org.freedesktop.Notifications">
 <method name="Notify">
  <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
  <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
  <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
 </method>
 <method name="GetCapabilities"><arg type="as" direction="out"/></method>
 <method name="GetServerInformation">
  <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
 </method>
 <method name="CloseNotification"><arg type="u" direction="in"/></method>
 <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
</interface></node>"""

count = 0


def call(conn, sender, path, iface, method, params, invocation):
    global count
    if method == "Notify":
        app_name, _replaces, _icon, summary, body, actions, hints, _timeout = params.unpack()
        count += 1
        print(json.dumps({"app_name": app_name, "summary": summary, "body": body, "actions": actions,
                          "hints": sorted(hints.keys())}), flush=True)
        invocation.return_value(GLib.Variant("(u)", (count,)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body", "body-markup"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("test", "pelkin", "1", "1.2")))
    else:
        invocation.return_value(None)


serve("org.freedesktop.Notifications", "/org/freedesktop/Notifications", XML, call,
      flags=Gio.BusNameOwnerFlags.REPLACE)

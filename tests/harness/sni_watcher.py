#!/usr/bin/env python3
"""A StatusNotifierWatcher for tests: takes item registrations on the session
bus and prints one JSON line per registration ({"service", "sender"})."""
import json

from gi.repository import GLib

from bus_service import serve

XML = """<node><interface name="org.kde.StatusNotifierWatcher">
 <method name="RegisterStatusNotifierItem"><arg type="s" name="service" direction="in"/></method>
 <method name="RegisterStatusNotifierHost"><arg type="s" name="service" direction="in"/></method>
 <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
 <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
 <property name="ProtocolVersion" type="i" access="read"/>
 <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
</interface></node>"""

items = []


def call(conn, sender, path, iface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        service = params.unpack()[0]
        items.append(service)
        print(json.dumps({"service": service, "sender": sender}), flush=True)
    invocation.return_value(None)


def get_property(conn, sender, path, iface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


serve("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", XML, call, get_property)

"""Owns a name on the session bus and serves one object there until killed.
Prints {"ready": name} once the name is held and {"lost": name} (then exits 1)
if it is taken away, so the test side knows when to go on."""
import json
import sys

from gi.repository import Gio, GLib


def serve(name, path, xml, call, get_property=None, flags=Gio.BusNameOwnerFlags.NONE):
    def bus_acquired(conn, _name):
        node = Gio.DBusNodeInfo.new_for_xml(xml)
        conn.register_object(path, node.interfaces[0], call, get_property, None)

    def acquired(_conn, owned):
        print(json.dumps({"ready": owned}), flush=True)

    def lost(_conn, owned):
        print(json.dumps({"lost": owned}), flush=True)
        sys.exit(1)

    Gio.bus_own_name(Gio.BusType.SESSION, name, flags, bus_acquired, acquired, lost)
    GLib.MainLoop().run()

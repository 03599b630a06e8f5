#!/usr/bin/env python3
"""Holds a global key combination on the X display (argv[1], GTK form) so that
another program cannot grab it; prints {"grabbed": true} once it holds it."""
import json
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Keybinder", "3.0")
from gi.repository import Gtk, Keybinder  # noqa: E402

Gtk.init([])
Keybinder.init()
Keybinder.set_use_cooked_accelerators(False)
ok = Keybinder.bind(sys.argv[1], lambda *_: None)
print(json.dumps({"grabbed": bool(ok)}), flush=True)
if not ok:
    sys.exit(1)
Gtk.main()

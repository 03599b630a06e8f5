"""The X display's pixels, independent of WebDriver.

x_capture.py save OUT.png            writes the whole screen
x_capture.py same A.png B.png        prints the share of equal pixels of two captures (0..1)
"""
import sys

import gi

gi.require_version('Gdk', '3.0')
from gi.repository import Gdk, GdkPixbuf  # noqa: E402


def main():
    if sys.argv[1] == 'save':
        root = Gdk.get_default_root_window()
        Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height()).savev(sys.argv[2], 'png', [], [])
        return
    a, b = (GdkPixbuf.Pixbuf.new_from_file(f) for f in sys.argv[2:4])
    pa, pb = a.get_pixels(), b.get_pixels()
    step = a.get_n_channels()
    equal = sum(1 for i in range(0, len(pa), step * 7) if pa[i:i + 3] == pb[i:i + 3])
    print(equal / len(range(0, len(pa), step * 7)))


main()

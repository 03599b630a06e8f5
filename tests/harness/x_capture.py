"""The X display's pixels, independent of WebDriver.

x_capture.py save OUT.png [X Y W H]  writes the whole screen, or a rectangle of it
x_capture.py colours A.png X Y W H     prints how many colours a rectangle of a capture holds
"""
import sys

import gi

gi.require_version('Gdk', '3.0')
from gi.repository import Gdk, GdkPixbuf  # noqa: E402


def main():
    if sys.argv[1] == 'save':
        root = Gdk.get_default_root_window()
        x, y, w, h = (int(v) for v in sys.argv[3:7]) if len(sys.argv) > 3 else (0, 0, root.get_width(), root.get_height())
        Gdk.pixbuf_get_from_window(root, x, y, w, h).savev(sys.argv[2], 'png', [], [])
        return
    x, y, w, h = (int(v) for v in sys.argv[3:7])
    region = GdkPixbuf.Pixbuf.new_from_file(sys.argv[2]).new_subpixbuf(x, y, w, h).copy()
    pixels, step = region.get_pixels(), region.get_n_channels()
    print(len({pixels[i:i + 3] for i in range(0, len(pixels), step)}))

main()

#!/usr/bin/env python3
"""Draws the application icon: a dark rounded square with transparent corners
carrying a cyan-to-magenta gradient inverted V. Writes raw RGBA or a PNG.

usage: make_icon.py SIZE OUT.rgba|OUT.png
"""
import struct
import sys
import zlib

STOPS = [(0.0, (0x00, 0xFF, 0xD0)), (0.30, (0x40, 0x80, 0xFF)), (0.55, (0x70, 0x60, 0xFF)),
         (0.80, (0xA0, 0x40, 0xFF)), (1.0, (0xE0, 0x20, 0xA0))]


def gradient(t):
    t = min(max(t, 0.0), 1.0)
    for (t0, c0), (t1, c1) in zip(STOPS, STOPS[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0)
            return tuple(round(a + (b - a) * f) for a, b in zip(c0, c1))
    return STOPS[-1][1]


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    cx, cy = ax + t * dx - px, ay + t * dy - py
    return (cx * cx + cy * cy) ** 0.5


def draw(size):
    s = size / 64.0
    radius = 14 * s
    half = 3 * s  # stroke width 6
    pts = [(16 * s, 50 * s), (32 * s, 13 * s), (48 * s, 50 * s)]
    out = bytearray(size * size * 4)
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            # coverage of the rounded square, one pixel of anti-aliasing
            qx = max(abs(px - size / 2) - (size / 2 - radius), 0)
            qy = max(abs(py - size / 2) - (size / 2 - radius), 0)
            d = (qx * qx + qy * qy) ** 0.5 - radius
            a = min(max(0.5 - d, 0.0), 1.0)
            g = (x + y) / (2 * size)
            r, gr, b = (round(0x0a + (0x14 - 0x0a) * g), round(0x0a + (0x10 - 0x0a) * g), round(0x1a + (0x2e - 0x1a) * g))
            ds = min(seg_dist(px, py, *pts[0], *pts[1]), seg_dist(px, py, *pts[1], *pts[2]))
            cov = min(max(half + 0.5 - ds, 0.0), 1.0)
            if cov > 0:
                cr, cg, cb = gradient((px / size - 0.22) / 0.56)
                r, gr, b = (round(r + (cr - r) * cov), round(gr + (cg - gr) * cov), round(b + (cb - b) * cov))
            i = (y * size + x) * 4
            out[i:i + 4] = bytes((r, gr, b, round(a * 255)))
    return bytes(out)


def png(size, rgba):
    rows = b"".join(b"\x00" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    size, path = int(sys.argv[1]), sys.argv[2]
    rgba = draw(size)
    with open(path, "wb") as f:
        f.write(png(size, rgba) if path.endswith(".png") else rgba)


if __name__ == "__main__":
    main()

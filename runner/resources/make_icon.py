#!/usr/bin/env python3
"""Draws the application icon (a white shield with a keyhole on a blue
rounded square) and writes it as a Windows .ico file: 16, 24, 32, 48 and 64
pixel images as 32-bit bitmaps, 256 pixels as PNG. Usage: make_icon.py OUT"""

import math
import struct
import sys
import zlib

TOP = (0x2B, 0x6C, 0xB0)
BOTTOM = (0x1A, 0x36, 0x5D)
WHITE = (0xFF, 0xFF, 0xFF)


def in_rounded_square(u, v, inset=0.04, radius=0.2):
    lo, hi = inset + radius, 1.0 - inset - radius
    dx = max(lo - u, 0.0, u - hi)
    dy = max(lo - v, 0.0, v - hi)
    return dx * dx + dy * dy <= radius * radius


def in_shield(u, v):
    if v < 0.2 or v > 0.84:
        return False
    half = 0.24
    if v > 0.5:
        half *= math.cos((v - 0.5) / 0.34 * math.pi / 2)
    # The top edge dips a little towards the middle.
    if v < 0.2 + 0.04 * (1.0 - abs(u - 0.5) / half if half else 0):
        return False
    return abs(u - 0.5) <= half


def in_keyhole(u, v):
    if (u - 0.5) ** 2 + (v - 0.45) ** 2 <= 0.065 ** 2:
        return True
    return 0.45 <= v <= 0.66 and abs(u - 0.5) <= 0.025 + (v - 0.45) * 0.12


def sample(u, v):
    """Colour and coverage (0 or 1) at one point of the unit square."""
    if not in_rounded_square(u, v):
        return (0, 0, 0), 0
    if in_shield(u, v) and not in_keyhole(u, v):
        return WHITE, 1
    return tuple(round(t + (b - t) * v) for t, b in zip(TOP, BOTTOM)), 1


def render(size):
    """Rows of (r, g, b, a), top row first, anti-aliased by supersampling."""
    steps = 4 if size <= 64 else 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = a = 0
            for sy in range(steps):
                for sx in range(steps):
                    colour, cover = sample((x + (sx + 0.5) / steps) / size,
                                           (y + (sy + 0.5) / steps) / size)
                    if cover:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        a += 1
            n = steps * steps
            if a:
                row.append((r // a, g // a, b // a, 255 * a // n))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def bitmap(size, rows):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0,
                         0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows)
                      for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def png(size, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel)
                   for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(sizes):
    images = []
    for size in sizes:
        rows = render(size)
        images.append((size, png(size, rows) if size >= 256 else bitmap(size, rows)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, data in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data),
                               offset)
        offset += len(data)
    return directory + entries + b"".join(data for _, data in images)


def main():
    with open(sys.argv[1], "wb") as out:
        out.write(icon([16, 24, 32, 48, 64, 256]))


if __name__ == "__main__":
    main()

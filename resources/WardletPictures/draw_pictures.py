#!/usr/bin/env python3
"""Draws the status monitor's pictures as 24-bit BMP files beside this script: the
backgrounds of its window (131) and address box (139), a pale vertical gradient
under a darker band, and its buttons' faces (normal, pressed, hover), each a
shaded face with a glyph: a bar (hide), a question mark's dot and stem (help),
a cross (close; hovered, it looks pressed), a tick (confirm)."""
import pathlib
import struct


def write_bmp(path, width, height, pixel):
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom row first
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        data += line + b"\0" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    path.write_bytes(header + info + data)


def background(band):
    def pixel(x, y):
        if y < band:
            return (40, 90, 160)
        shade = 250 - (y - band) // 4
        return (shade - 12, shade - 4, shade)
    return pixel


def glyph_points(kind):
    if kind == "bar":
        return {(x, y) for x in range(22, 38) for y in (9, 10)}
    if kind == "help":
        return {(x, y) for x in (29, 30) for y in list(range(4, 12)) + [14, 15]}
    if kind == "cross":
        return {(20 + i + d, 3 + i) for i in range(14) for d in (0, 1)} | {(33 - i + d, 3 + i) for i in range(14) for d in (0, 1)}
    return {(22 + i, 8 + i) for i in range(5)} | {(26 + i, 12 - i) for i in range(10)}


def button(kind, state):
    face = {"normal": (225, 230, 240), "pressed": (180, 190, 210), "hover": (240, 245, 255)}[state]
    shift = 1 if state == "pressed" else 0
    points = glyph_points(kind)

    def pixel(x, y):
        if x in (0, 59) or y in (0, 19):
            return (70, 90, 130)
        if (x - shift, y - shift) in points:
            return (20, 40, 90)
        return face
    return pixel


here = pathlib.Path(__file__).parent
write_bmp(here / "monitor_background.bmp", 64, 96, background(8))
write_bmp(here / "address_background.bmp", 48, 48, background(6))
for kind in ("bar", "help", "cross", "tick"):
    for state in ("normal", "pressed") if kind == "cross" else ("normal", "pressed", "hover"):
        write_bmp(here / f"button_{kind}_{state}.bmp", 60, 20, button(kind, state))

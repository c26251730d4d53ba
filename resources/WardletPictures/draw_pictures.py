#!/usr/bin/env python3
"""Draws the backgrounds of the status monitor's window (131) and address box (139):
a pale vertical gradient under a darker band, as 24-bit BMP files beside this script."""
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


here = pathlib.Path(__file__).parent
write_bmp(here / "monitor_background.bmp", 64, 96, background(8))
write_bmp(here / "address_background.bmp", 48, 48, background(6))

#!/usr/bin/env python3
"""Draws the pictures of the status programs: the bitmaps of their language
modules (resources/WardletPictures), the pop-up's animations
(resources/WardletGifs) and the animated-picture kit's test files
(platform/mfc/testdata). Run from the source root; the files are kept in the
tree."""
import struct

MAGENTA = (255, 0, 255)


def write_bmp(path, pixels):
    """24-bit bottom-up BMP of rows of (r, g, b)."""
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        body += line + bytes(stride - len(line))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(body), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + body)


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def fill(pixels, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(pixels), y1)):
        for x in range(max(0, x0), min(len(pixels[0]), x1)):
            pixels[y][x] = colour


def rounded_button(width, height, face, edge):
    p = canvas(width, height, MAGENTA)
    fill(p, 1, 0, width - 1, height, edge)
    fill(p, 0, 1, width, height - 1, edge)
    fill(p, 2, 1, width - 2, height - 1, face)
    fill(p, 1, 2, width - 1, height - 2, face)
    return p


def background():
    width, height = 64, 64
    p = canvas(width, height, (0, 0, 0))
    for y in range(height):
        shade = 250 - y * 40 // height
        for x in range(width):
            p[y][x] = (shade - 30, shade - 10, 255)
    return p


def minus(face, edge):
    p = rounded_button(14, 14, face, edge)
    fill(p, 3, 9, 11, 11, (255, 255, 255))
    return p


def cross(face, edge):
    """The close button of the pop-up and the address box, beside the
    pop-up's minimise button and of its size."""
    p = rounded_button(14, 14, face, edge)
    for i in range(8):
        fill(p, 3 + i, 3 + i, 5 + i, 4 + i, (255, 255, 255))
        fill(p, 9 - i, 3 + i, 11 - i, 4 + i, (255, 255, 255))
    return p


def dismiss(face, edge):
    p = rounded_button(70, 18, face, edge)
    for x in range(30, 40):  # a tick mark
        y = 9 + (x - 30) // 2 if x < 34 else 11 - (x - 34)
        fill(p, x, y, x + 1, y + 2, (255, 255, 255))
    return p


def monitor_background(width, height, band):
    """The monitor window's and address box's background: a darker band over
    a pale vertical gradient."""
    p = canvas(width, height, (40, 90, 160))
    for y in range(band, height):
        shade = 250 - (y - band) // 4
        fill(p, 0, y, width, y + 1, (shade - 12, shade - 4, shade))
    return p


MONITOR_GLYPHS = {
    'bar': {(x, y) for x in range(22, 38) for y in (9, 10)},
    'help': {(x, y) for x in (29, 30) for y in list(range(4, 12)) + [14, 15]},
    'tick': {(22 + i, 8 + i) for i in range(5)} | {(26 + i, 12 - i) for i in range(10)},
}


def monitor_button(kind, state):
    """A face of the monitor's and address box's buttons: a framed face with
    a glyph (hide bar, help, confirm tick), shifted when pressed."""
    face = {'normal': (225, 230, 240), 'pressed': (180, 190, 210), 'hover': (240, 245, 255)}[state]
    shift = 1 if state == 'pressed' else 0
    p = canvas(60, 20, (70, 90, 130))
    fill(p, 1, 1, 59, 19, face)
    for x, y in MONITOR_GLYPHS[kind]:
        if 0 < x + shift < 59 and 0 < y + shift < 19:
            p[y + shift][x + shift] = (20, 40, 90)
    return p


def lzw_uncompressed(indices, min_code_size):
    """LZW data that never grows its codes: a clear code every few codes."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    width = min_code_size + 1
    codes = []
    run = (1 << min_code_size) - 2
    for i, index in enumerate(indices):
        if i % run == 0:
            codes.append(clear)
        codes.append(index)
    codes.append(end)
    out, bits, count = bytearray(), 0, 0
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    return out


def write_gif(path, width, height, palette, frames, delay):
    """An animation of full frames, each a list of palette indices."""
    palette = palette + [(0, 0, 0)] * (128 - len(palette))
    data = bytearray(b'GIF89a')
    data += struct.pack('<HHBBB', width, height, 0x80 | 0x70 | 6, 0, 0)
    for colour in palette:
        data += bytes(colour)
    data += b'\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
    for frame in frames:
        data += b'\x21\xf9\x04' + struct.pack('<BHBB', 0x04, delay, 0, 0)
        data += b'\x2c' + struct.pack('<HHHHB', 0, 0, width, height, 0)
        data.append(7)
        lzw = lzw_uncompressed(frame, 7)
        for i in range(0, len(lzw), 255):
            block = lzw[i:i + 255]
            data.append(len(block))
            data += block
        data.append(0)
    data.append(0x3b)
    with open(path, 'wb') as f:
        f.write(data)


def animation(colour):
    """A printer with a light that runs along its front in the status colour."""
    size = 32
    palette = [(240, 240, 250), (90, 90, 110), (200, 200, 215), colour, (255, 255, 255)]
    frames = []
    for step in range(4):
        p = [[0] * size for _ in range(size)]
        for y in range(8, 26):
            for x in range(3, 29):
                p[y][x] = 1 if y in (8, 25) or x in (3, 28) else 2
        for y in range(4, 9):
            for x in range(8, 24):
                p[y][x] = 4
        for y in range(19, 23):
            for x in range(6 + step * 6, 10 + step * 6):
                p[y][x] = 3
        frames.append([i for row in p for i in row])
    return size, size, palette, frames


COLOURS = {
    1200: (230, 160, 0), 1201: (0, 150, 230), 1206: (200, 0, 0), 1207: (120, 120, 120),
    1208: (0, 170, 60), 1209: (220, 90, 0), 1210: (170, 0, 170), 1214: (0, 120, 120),
    1215: (240, 200, 0), 1216: (200, 40, 90), 1220: (40, 40, 200), 1221: (90, 60, 20),
    1222: (0, 0, 0), 1223: (150, 200, 0),
}

def kit_test_animations(folder):
    """The animated-picture kit's test files: a good animation, one whose
    frames ask for no delay, a damaged one and one past the decoder's frame
    limit."""
    size, _, palette, frames = animation((0, 170, 60))
    write_gif(folder + 'steps.gif', size, size, palette, frames, delay=10)
    write_gif(folder + 'no_delay.gif', size, size, palette, frames, delay=0)
    with open(folder + 'steps.gif', 'rb') as f:
        good = f.read()
    with open(folder + 'damaged.gif', 'wb') as f:
        f.write(good[:len(good) // 2])
    write_gif(folder + 'too_many_frames.gif', 1, 1, palette, [[1]] * 1025, delay=1)


if __name__ == '__main__':
    pictures = 'resources/WardletPictures/'
    write_bmp(pictures + 'monitor_background.bmp', monitor_background(64, 96, 8))
    write_bmp(pictures + 'address_background.bmp', monitor_background(48, 48, 6))
    for kind in MONITOR_GLYPHS:
        for state in ('normal', 'pressed', 'hover'):
            write_bmp(pictures + 'button_%s_%s.bmp' % (kind, state), monitor_button(kind, state))
    # The close button looks pressed when hovered: it has no hover face.
    write_bmp(pictures + 'button_cross_normal.bmp', cross((60, 120, 200), (30, 60, 120)))
    write_bmp(pictures + 'button_cross_pressed.bmp', cross((20, 60, 130), (10, 30, 80)))
    write_bmp(pictures + 'popup_dismiss.bmp', dismiss((60, 120, 200), (30, 60, 120)))
    write_bmp(pictures + 'popup_dismiss_hover.bmp', dismiss((90, 160, 240), (30, 60, 120)))
    write_bmp(pictures + 'popup_dismiss_pressed.bmp', dismiss((20, 60, 130), (10, 30, 80)))
    write_bmp(pictures + 'popup_background.bmp', background())
    write_bmp(pictures + 'popup_minimize_pressed.bmp', minus((20, 60, 130), (10, 30, 80)))
    write_bmp(pictures + 'popup_minimize.bmp', minus((60, 120, 200), (30, 60, 120)))
    for number, colour in COLOURS.items():
        write_gif('resources/WardletGifs/%d.gif' % number, *animation(colour), delay=25)
    kit_test_animations('platform/mfc/testdata/')

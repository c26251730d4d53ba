#!/usr/bin/env python3
"""Draws the guide's pictures: the background, the title and text patterns,
the three frames of a sheet being turned over (8-bit for the QX-T7730 series,
24-bit for other printers) and the program's icon. Run it in this folder;
it rewrites the .bmp and .ico files beside it."""
import struct


class Canvas:
    def __init__(self, width, height, color):
        self.width, self.height = width, height
        self.pixels = [[color] * width for _ in range(height)]

    def rect(self, left, top, right, bottom, color):
        for y in range(max(top, 0), min(bottom, self.height)):
            row = self.pixels[y]
            for x in range(max(left, 0), min(right, self.width)):
                row[x] = color

    def frame(self, left, top, right, bottom, color, thickness=2):
        self.rect(left, top, right, top + thickness, color)
        self.rect(left, bottom - thickness, right, bottom, color)
        self.rect(left, top, left + thickness, bottom, color)
        self.rect(right - thickness, top, right, bottom, color)

    def polygon(self, points, color):
        ys = [p[1] for p in points]
        for y in range(max(min(ys), 0), min(max(ys) + 1, self.height)):
            crossings = []
            for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
                if (y1 <= y < y2) or (y2 <= y < y1):
                    crossings.append(x1 + (y - y1) * (x2 - x1) / (y2 - y1))
            crossings.sort()
            for a, b in zip(crossings[::2], crossings[1::2]):
                for x in range(max(int(a), 0), min(int(b) + 1, self.width)):
                    self.pixels[y][x] = color

    def disc(self, cx, cy, radius, color):
        for y in range(cy - radius, cy + radius + 1):
            for x in range(cx - radius, cx + radius + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and 0 <= x < self.width and 0 <= y < self.height:
                    self.pixels[y][x] = color

    def arc(self, cx, cy, radius, thickness, color, upper=True):
        for y in range(cy - radius - thickness, cy + radius + thickness + 1):
            for x in range(cx - radius - thickness, cx + radius + thickness + 1):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if radius - thickness <= d <= radius and (y <= cy if upper else y >= cy):
                    if 0 <= x < self.width and 0 <= y < self.height:
                        self.pixels[y][x] = color

    def gradient(self, top_color, bottom_color):
        for y in range(self.height):
            t = y / max(self.height - 1, 1)
            color = tuple(round(a + (b - a) * t) for a, b in zip(top_color, bottom_color))
            self.pixels[y] = [color] * self.width


def write_bmp(path, canvas, palette=None):
    width, height = canvas.width, canvas.height
    if palette is None:
        stride = (width * 3 + 3) & ~3
        rows = []
        for row in reversed(canvas.pixels):
            data = b"".join(bytes((b, g, r)) for r, g, b in row)
            rows.append(data + b"\0" * (stride - len(data)))
        colors, bpp, table = 0, 24, b""
    else:
        index = {color: i for i, color in enumerate(palette)}
        stride = (width + 3) & ~3
        rows = [bytes(index[c] for c in row) + b"\0" * (stride - width) for row in reversed(canvas.pixels)]
        colors, bpp = len(palette), 8
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    image = b"".join(rows)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(image), 3780, 3780, colors, 0)
    with open(path, "wb") as out:
        out.write(header + info + table + image)


def write_ico(path, canvas):
    """A 32-bit icon with its AND mask, opaque."""
    width, height = canvas.width, canvas.height
    xor = b"".join(bytes((b, g, r, 255)) for row in reversed(canvas.pixels) for r, g, b in row)
    mask_stride = ((width + 31) // 32) * 4
    mask = b"\0" * (mask_stride * height)
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32, len(image), 22)
    with open(path, "wb") as out:
        out.write(directory + image)


WHITE, BLACK = (255, 255, 255), (0, 0, 0)
INK = (40, 40, 60)
SHEET_EDGE = (70, 70, 90)
ARROW = (200, 40, 40)


def printer(canvas, body, tray):
    """A desktop printer: body, output slot on top and an input tray in front."""
    canvas.rect(40, 70, 210, 150, body)
    canvas.frame(40, 70, 210, 150, INK)
    canvas.rect(60, 78, 190, 86, INK)          # output slot
    canvas.polygon([(30, 150), (220, 150), (235, 168), (15, 168)], tray)  # input tray
    canvas.frame(15, 150, 235, 168, INK)
    canvas.disc(190, 120, 5, (60, 170, 60))      # power light


def sheet(canvas, points, printed):
    canvas.polygon(points, WHITE)
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        steps = max(abs(x2 - x1), abs(y2 - y1), 1)
        for i in range(steps + 1):
            x, y = x1 + (x2 - x1) * i // steps, y1 + (y2 - y1) * i // steps
            canvas.rect(x - 1, y - 1, x + 1, y + 1, SHEET_EDGE)
    if printed:
        left = min(p[0] for p in points) + 10
        top = min(p[1] for p in points) + 8
        right = max(p[0] for p in points) - 10
        for i in range(4):
            canvas.rect(left, top + i * 8, right - (i % 2) * 15, top + i * 8 + 3, INK)


def frames(body, tray, background):
    """1: the printed fronts come out; 2: the stack is turned over; 3: it goes back into the tray."""
    pictures = []
    one = Canvas(249, 180, background)
    printer(one, body, tray)
    sheet(one, [(75, 20), (175, 20), (175, 78), (75, 78)], printed=True)
    pictures.append(one)

    two = Canvas(249, 180, background)
    printer(two, body, tray)
    sheet(two, [(20, 30), (95, 10), (110, 45), (35, 65)], printed=False)
    two.arc(125, 55, 45, 6, ARROW)
    two.polygon([(160, 45), (182, 45), (171, 65)], ARROW)
    pictures.append(two)

    three = Canvas(249, 180, background)
    printer(three, body, tray)
    sheet(three, [(45, 105), (205, 105), (215, 150), (35, 150)], printed=False)
    three.rect(120, 85, 130, 100, ARROW)
    three.polygon([(110, 98), (140, 98), (125, 112)], ARROW)
    pictures.append(three)
    return pictures


def main():
    background = Canvas(477, 299, WHITE)
    background.gradient((214, 228, 245), (250, 252, 255))
    background.frame(0, 0, 477, 299, (120, 140, 180), 3)
    write_bmp("background.bmp", background)

    title = Canvas(179, 26, WHITE)
    title.gradient((190, 210, 240), (160, 185, 230))
    write_bmp("title.bmp", title)

    step = Canvas(210, 177, WHITE)
    step.gradient((255, 252, 235), (250, 244, 215))
    write_bmp("step.bmp", step)

    series_background = (236, 242, 250)
    series = frames(WHITE, (250, 250, 250), series_background)
    palette = sorted({color for picture in series for row in picture.pixels for color in row})
    assert len(palette) <= 256
    for number, picture in enumerate(series, 1):
        write_bmp(f"frame{number}.bmp", picture, palette)
    for number, picture in enumerate(frames(WHITE, (225, 235, 250), (245, 245, 238)), 7):
        write_bmp(f"frame{number}.bmp", picture)

    icon = Canvas(32, 32, (214, 228, 245))
    icon.rect(6, 14, 26, 26, (200, 200, 210))
    icon.frame(6, 14, 26, 26, INK, 1)
    icon.rect(10, 4, 22, 15, WHITE)
    icon.frame(10, 4, 22, 15, SHEET_EDGE, 1)
    icon.arc(16, 16, 12, 2, ARROW)
    write_ico("flipwise.ico", icon)


if __name__ == "__main__":
    main()

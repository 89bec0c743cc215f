#!/usr/bin/python3
"""Draws the handheld's icons and the command-bar strip as small PNG files.

The pictures are simple shapes drawn pixel by pixel, so the script needs only
the standard library. Run it after changing a picture; the PNG files it writes
beside itself are what the program uses (images.qrc):

    /usr/bin/python3 make_images.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
GREY = (128, 128, 128, 255)
LIGHT = (210, 210, 210, 255)
PINK = (240, 150, 170, 255)
DARKPINK = (200, 90, 120, 255)
RED = (200, 30, 30, 255)
GREEN = (30, 160, 60, 255)
BLUE = (40, 90, 200, 255)
YELLOW = (230, 190, 30, 255)
BROWN = (140, 80, 40, 255)


class Canvas:
    def __init__(self, width, height, background=CLEAR):
        self.width = width
        self.height = height
        self.pixels = [[background] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.put(x, y0, colour)
            self.put(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.put(x0, y, colour)
            self.put(x1, y, colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        for y in range(self.height):
            for x in range(self.width):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)

    def polygon(self, points, colour):
        for y in range(self.height):
            crossings = []
            for (xa, ya), (xb, yb) in zip(points, points[1:] + points[:1]):
                if (ya <= y < yb) or (yb <= y < ya):
                    crossings.append(xa + (y + 0.5 - ya) * (xb - xa) / (yb - ya))
            crossings.sort()
            for a, b in zip(crossings[::2], crossings[1::2]):
                for x in range(math.ceil(a - 0.5), math.floor(b - 0.5) + 1):
                    self.put(x, y, colour)

    def blit(self, other, dx, dy):
        for y in range(other.height):
            for x in range(other.width):
                if other.pixels[y][x][3]:
                    self.put(dx + x, dy + y, other.pixels[y][x])

    def png(self):
        raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def pig(c, cx, cy, scale=1.0):
    c.ellipse(cx, cy, 6 * scale, 4 * scale, PINK)
    c.ellipse(cx + 6 * scale, cy - 1, 2.5 * scale, 2.5 * scale, PINK)
    c.put(round(cx + 8 * scale), round(cy - 1), DARKPINK)
    c.put(round(cx + 5 * scale), round(cy - 3 * scale), BLACK)
    for dx in (-4, -1, 2, 4):
        c.line(round(cx + dx * scale), round(cy + 3 * scale), round(cx + dx * scale), round(cy + 5 * scale), DARKPINK)


def clipboard(c, mark=None):
    c.rect(3, 2, 14, 16, WHITE)
    c.frame(3, 2, 14, 16, GREY)
    c.rect(6, 1, 11, 3, BROWN)
    for y in (6, 9, 12):
        c.line(5, y, 12, y, BLUE)
    if mark:
        c.ellipse(12, 13, 2.5, 2.5, mark)


def barn(c, colour=RED):
    c.polygon([(1, 8), (9, 1), (17, 8)], BROWN)
    c.rect(3, 8, 15, 16, colour)
    c.rect(7, 11, 11, 16, WHITE)
    c.line(7, 11, 11, 16, colour)
    c.line(11, 11, 7, 16, colour)


def icon(draw):
    c = Canvas(18, 18)
    draw(c)
    return c


def draw_general(c):
    c.ellipse(8.5, 8.5, 7, 7, BLUE)
    c.ellipse(8.5, 8.5, 3, 3, WHITE)
    for a in range(0, 360, 45):
        x = 8.5 + 8 * math.cos(math.radians(a))
        y = 8.5 + 8 * math.sin(math.radians(a))
        c.ellipse(x, y, 1.3, 1.3, BLUE)


def draw_progeny(c):
    pig(c, 5, 6, 0.55)
    pig(c, 10, 12, 0.55)


def draw_gilts(c):
    pig(c, 8, 10, 0.8)
    c.ellipse(4, 4, 2, 1.5, RED)


def draw_testing(c):
    c.rect(1, 16, 16, 16, BLACK)
    c.rect(3, 10, 5, 15, GREEN)
    c.rect(8, 6, 10, 15, BLUE)
    c.rect(13, 2, 15, 15, RED)


def draw_orders(c):
    c.polygon([(1, 3), (4, 3), (6, 12), (15, 12), (17, 5), (5, 5)], GREY)
    c.ellipse(7, 15, 1.6, 1.6, BLACK)
    c.ellipse(14, 15, 1.6, 1.6, BLACK)


def draw_dm5020(c):
    barn(c)
    c.rect(2, 15, 16, 17, BLUE)


def draw_stations(c):
    c.rect(3, 2, 14, 16, LIGHT)
    c.frame(3, 2, 14, 16, GREY)
    c.rect(6, 5, 11, 8, BLACK)
    c.ellipse(8.5, 12, 2, 2, GREEN)


def draw_climate(c):
    c.rect(7, 1, 10, 13, WHITE)
    c.frame(7, 1, 10, 13, GREY)
    c.rect(8, 6, 9, 13, RED)
    c.ellipse(8.5, 14.5, 3, 3, RED)


def draw_sync(c):
    c.polygon([(2, 6), (11, 6), (11, 3), (16, 8), (11, 13), (11, 10), (2, 10)], GREEN)
    c.polygon([(16, 12), (7, 12), (7, 9), (2, 14), (7, 19), (7, 16), (16, 16)], BLUE)


def draw_about(c):
    c.ellipse(10.5, 10.5, 9, 8, PINK)
    c.ellipse(10.5, 13, 4, 3, DARKPINK)
    c.put(9, 13, BLACK)
    c.put(12, 13, BLACK)
    c.ellipse(6.5, 8, 1.2, 1.2, BLACK)
    c.ellipse(14.5, 8, 1.2, 1.2, BLACK)
    c.polygon([(3, 5), (6, 1), (8, 4)], DARKPINK)
    c.polygon([(13, 4), (15, 1), (18, 5)], DARKPINK)


ICONS = {
    154: draw_general,
    155: lambda c: pig(c, 8, 9),
    163: lambda c: clipboard(c),
    166: draw_progeny,
    165: draw_gilts,
    167: lambda c: clipboard(c, PINK),
    162: draw_testing,
    159: draw_orders,
    151: lambda c: barn(c),
    156: draw_dm5020,
    157: draw_stations,
    171: draw_climate,
    158: draw_sync,
}


def strip_image(index):
    """Image `index` of the command-bar strip (17 x 16, white = transparent)."""
    c = Canvas(17, 16, WHITE)
    if index == 0:  # delete
        for d in range(3):
            c.line(3 + d, 3, 12 + d, 12, RED)
            c.line(12 + d, 3, 3 + d, 12, RED)
    elif index == 1:  # edit
        c.polygon([(3, 13), (4, 10), (12, 2), (14, 4), (6, 12)], YELLOW)
        c.line(3, 13, 5, 12, BLACK)
    elif index in (2, 3) or 4 <= index <= 7:  # reader: off, to start, connected with battery level
        colour = GREY if index == 2 else YELLOW if index == 3 else GREEN
        c.rect(5, 2, 11, 13, colour)
        c.frame(5, 2, 11, 13, BLACK)
        if index >= 4:
            level = 4 - (index - 4)  # 0 full .. 3 low
            for bar in range(level):
                c.rect(7, 11 - 2 * bar, 9, 11 - 2 * bar, WHITE)
    elif index == 8:  # previous
        c.polygon([(11, 2), (11, 13), (4, 7.5)], BLUE)
    elif index == 9:  # next
        c.polygon([(5, 2), (5, 13), (12, 7.5)], BLUE)
    elif index == 10:  # functions
        c.line(6, 13, 8, 3, BLACK)
        c.line(8, 3, 11, 3, BLACK)
        c.line(5, 7, 10, 7, BLACK)
    elif index == 11:  # week back
        c.polygon([(10, 3), (10, 12), (4, 7.5)], GREEN)
        c.rect(12, 3, 13, 12, GREEN)
    elif index == 12:  # this week
        c.ellipse(8, 7.5, 4, 4, GREEN)
    elif index == 13:  # week forward
        c.polygon([(6, 3), (6, 12), (12, 7.5)], GREEN)
        c.rect(3, 3, 4, 12, GREEN)
    elif index in (14, 15):  # alarm bell: active, acknowledged
        colour = RED if index == 14 else GREY
        c.polygon([(4, 11), (5, 5), (8, 2), (11, 5), (12, 11)], colour)
        c.rect(3, 11, 13, 12, colour)
        c.ellipse(8, 14, 1.5, 1.5, colour)
    return c


# The flags' own white is kept off pure white, which the image list takes as
# transparent.
FLAGWHITE = (250, 250, 250, 255)
NAVY = (20, 40, 120, 255)
ORANGE = (230, 130, 30, 255)


def hstripes(c, colours):
    top, height = 5, 22
    for i, colour in enumerate(colours):
        c.rect(0, top + height * i // len(colours), 31, top + height * (i + 1) // len(colours) - 1, colour)


def vstripes(c, colours):
    for i, colour in enumerate(colours):
        c.rect(32 * i // len(colours), 5, 32 * (i + 1) // len(colours) - 1, 26, colour)


def nordic_cross(c, field, cross, inner=None):
    c.rect(0, 5, 31, 26, field)
    c.rect(9, 5, 14, 26, cross)
    c.rect(0, 13, 31, 18, cross)
    if inner:
        c.rect(11, 5, 12, 26, inner)
        c.rect(0, 15, 31, 16, inner)


def union_jack(c):
    c.rect(0, 5, 31, 26, NAVY)
    for d in range(-1, 2):
        c.line(0, 5 + d, 31, 26 + d, RED)
        c.line(0, 26 + d, 31, 5 + d, RED)
    c.rect(12, 5, 19, 26, FLAGWHITE)
    c.rect(0, 12, 31, 19, FLAGWHITE)
    c.rect(14, 5, 17, 26, RED)
    c.rect(0, 14, 31, 17, RED)


def stars_and_stripes(c):
    for i in range(7):
        c.rect(0, 5 + 3 * i, 31, 5 + 3 * i + 2, RED if i % 2 == 0 else FLAGWHITE)
    c.rect(0, 5, 13, 15, NAVY)
    for y in range(7, 15, 3):
        for x in range(2, 13, 3):
            c.put(x, y, FLAGWHITE)


def greek(c):
    for i in range(9):
        c.rect(0, 5 + 22 * i // 9, 31, 5 + 22 * (i + 1) // 9 - 1, BLUE if i % 2 == 0 else FLAGWHITE)
    c.rect(0, 5, 12, 16, BLUE)
    c.rect(5, 5, 7, 16, FLAGWHITE)
    c.rect(0, 10, 12, 11, FLAGWHITE)


def czech(c):
    hstripes(c, [FLAGWHITE, RED])
    c.polygon([(0, 5), (0, 26), (15, 15.5)], BLUE)


def macedonian(c):
    c.rect(0, 5, 31, 26, RED)
    c.ellipse(16, 15.5, 5, 5, YELLOW)


# Flag k of strip 145 belongs to text column k: DK, GB, FI, SV, PL, DE, HU, SP,
# GR, IT, SL, MK, HR, RU, CZ, US.
FLAGS = [
    lambda c: nordic_cross(c, RED, FLAGWHITE),
    union_jack,
    lambda c: nordic_cross(c, FLAGWHITE, BLUE),
    lambda c: nordic_cross(c, BLUE, YELLOW),
    lambda c: hstripes(c, [FLAGWHITE, RED]),
    lambda c: hstripes(c, [BLACK, RED, YELLOW]),
    lambda c: hstripes(c, [RED, FLAGWHITE, GREEN]),
    lambda c: hstripes(c, [RED, YELLOW, YELLOW, RED]),
    greek,
    lambda c: vstripes(c, [GREEN, FLAGWHITE, RED]),
    lambda c: hstripes(c, [FLAGWHITE, BLUE, RED]),
    macedonian,
    lambda c: hstripes(c, [RED, FLAGWHITE, BLUE]),
    lambda c: hstripes(c, [FLAGWHITE, BLUE, RED]),
    czech,
    stars_and_stripes,
]


def flag_strip():
    """Strip 145: the 16 language flags, 32 x 32 each, white = transparent."""
    strip = Canvas(32 * len(FLAGS), 32, WHITE)
    for index, draw in enumerate(FLAGS):
        flag = Canvas(32, 32, WHITE)
        draw(flag)
        strip.blit(flag, 32 * index, 0)
    return strip


def compass(sector):
    """Pictures 172-179: a 22 x 22 compass rose with the wind from `sector`
    (0 north, clockwise in steps of 45 degrees)."""
    c = Canvas(22, 22, CLEAR)
    m = 10.5
    c.ellipse(m, m, 10.5, 10.5, GREY)
    c.ellipse(m, m, 9, 9, WHITE)
    for k in range(8):
        a = math.radians(45 * k)
        c.put(round(m + 8.5 * math.sin(a)), round(m - 8.5 * math.cos(a)), BLACK)
    a = math.radians(45 * sector)
    tip = (m + 8 * math.sin(a), m - 8 * math.cos(a))
    left = (m + 3 * math.sin(a - math.pi / 2), m - 3 * math.cos(a - math.pi / 2))
    right = (m + 3 * math.sin(a + math.pi / 2), m - 3 * math.cos(a + math.pi / 2))
    c.polygon([tip, left, right], BLUE)
    c.line(round(m), round(m), round(m - 7 * math.sin(a)), round(m + 7 * math.cos(a)), BLUE)
    return c


def station_state(state):
    """Pictures 180-182 of a feeding station: 180 stopped by a fault, 181
    empty, 182 with a sow eating."""
    c = Canvas(48, 32, CLEAR)
    c.frame(2, 4, 45, 29, BLACK)
    c.rect(40, 20, 44, 28, BROWN)
    if state == 0:
        c.rect(3, 5, 44, 28, (250, 220, 220, 255))
        c.rect(40, 20, 44, 28, BROWN)
        c.line(14, 8, 32, 26, RED)
        c.line(32, 8, 14, 26, RED)
        c.line(15, 8, 33, 26, RED)
        c.line(33, 8, 15, 26, RED)
    elif state == 2:
        pig(c, 22, 18, 1.6)
    return c


def main():
    for sector in range(8):
        with open(os.path.join(HERE, f"{172 + sector}.png"), "wb") as out:
            out.write(compass(sector).png())
    for state in range(3):
        with open(os.path.join(HERE, f"{180 + state}.png"), "wb") as out:
            out.write(station_state(state).png())
    for number, draw in ICONS.items():
        with open(os.path.join(HERE, f"{number}.png"), "wb") as out:
            out.write(icon(draw).png())
    about = Canvas(21, 20)
    draw_about(about)
    with open(os.path.join(HERE, "128.png"), "wb") as out:
        out.write(about.png())
    strip = Canvas(17 * 16, 16, WHITE)
    for index in range(16):
        strip.blit(strip_image(index), 17 * index, 0)
    with open(os.path.join(HERE, "146.png"), "wb") as out:
        out.write(strip.png())
    with open(os.path.join(HERE, "145.png"), "wb") as out:
        out.write(flag_strip().png())


if __name__ == "__main__":
    main()

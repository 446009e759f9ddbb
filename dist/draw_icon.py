#!/usr/bin/env python3
"""Draws pi_montecarlo's icon: the program's own picture, a white square with
a circle of half its width in the middle, on black, with grey points spread
over the square.  Writes pi_montecarlo.svg and the 48 x 48 pi_montecarlo.png
into FOLDER (by default next to this script); the points come from a fixed
generator, so the files come out the same every time.

Usage: dist/draw_icon.py [FOLDER]
"""
import os
import sys
import struct
import zlib

SIZE = 48
BLACK, GREY, WHITE = (0, 0, 0), (0xAA, 0xAA, 0xAA), (0xFF, 0xFF, 0xFF)
# In icon pixels: the square's outline from EDGE_LOW to EDGE_HIGH, the circle in its middle.
EDGE_LOW, EDGE_HIGH = 4, 43
CENTRE = (EDGE_LOW + EDGE_HIGH) / 2
RADIUS = (EDGE_HIGH - EDGE_LOW) / 4
POINT_COUNT = 260


def points():
    """POINT_COUNT pixels strictly inside the square, from a small linear congruential generator."""
    state = 2500
    inside = EDGE_HIGH - EDGE_LOW - 1
    for _ in range(POINT_COUNT):
        state = (state * 1103515245 + 12345) % 2 ** 31
        x = EDGE_LOW + 1 + (state >> 8) % inside
        state = (state * 1103515245 + 12345) % 2 ** 31
        y = EDGE_LOW + 1 + (state >> 8) % inside
        yield x, y


def on_circle(x, y):
    # Pixel (x, y) covers x .. x + 1; its centre and the circle's are both half a pixel on.
    distance = ((x - CENTRE) ** 2 + (y - CENTRE) ** 2) ** 0.5
    return abs(distance - RADIUS) < 0.55


def on_square(x, y):
    inside = EDGE_LOW <= x <= EDGE_HIGH and EDGE_LOW <= y <= EDGE_HIGH
    return inside and (x in (EDGE_LOW, EDGE_HIGH) or y in (EDGE_LOW, EDGE_HIGH))


def pixels():
    picture = [[BLACK] * SIZE for _ in range(SIZE)]
    for x, y in points():
        picture[y][x] = GREY
    for y in range(SIZE):
        for x in range(SIZE):
            if on_square(x, y) or on_circle(x, y):
                picture[y][x] = WHITE
    return picture


def png(picture):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in picture)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def svg():
    grey = "".join(f'<rect x="{x}" y="{y}" width="1" height="1"/>' for x, y in points())
    low, side = EDGE_LOW + 0.5, EDGE_HIGH - EDGE_LOW
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">\n'
            f'<rect width="{SIZE}" height="{SIZE}" fill="#000"/>\n'
            f'<g fill="#aaa">{grey}</g>\n'
            f'<g fill="none" stroke="#fff" stroke-width="1">'
            f'<rect x="{low}" y="{low}" width="{side}" height="{side}"/>'
            f'<circle cx="{CENTRE + 0.5}" cy="{CENTRE + 0.5}" r="{RADIUS}"/></g>\n'
            '</svg>\n')


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(folder, "pi_montecarlo.png"), "wb") as f:
        f.write(png(pixels()))
    with open(os.path.join(folder, "pi_montecarlo.svg"), "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()

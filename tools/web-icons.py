#!/usr/bin/env python3
"""Draws the browser build's home-screen icons, web/icon-192.png and web/icon-512.png: a patrol
car's light bar, red and blue, over a white shield on the night-blue of the page. Run it again after
changing the drawing: python3 tools/web-icons.py"""
import math
import pathlib
import struct
import zlib

NIGHT = (11, 30, 63)
WHITE = (245, 246, 250)
RED = (226, 38, 44)
BLUE = (36, 104, 232)
GOLD = (240, 190, 60)


def inside_rounded(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom


def inside_shield(x, y):
    # A shield 0.56 wide from y=0.30 to 0.86: straight sides, then a curve to its point.
    if not 0.22 <= x <= 0.78 or not 0.30 <= y <= 0.86:
        return False
    if y <= 0.60:
        return True
    half = 0.28 * math.cos((y - 0.60) / 0.26 * math.pi / 2)
    return abs(x - 0.5) <= half


def inside_star(x, y, cx=0.5, cy=0.56, outer=0.14, inner=0.06):
    angle = math.atan2(y - cy, x - cx) + math.pi / 2
    sector = (angle % (2 * math.pi / 5)) / (2 * math.pi / 5)
    r = math.hypot(x - cx, y - cy)
    # The edge between an outer tip and an inner corner, as a straight line in polar terms.
    t = abs(sector - 0.5) * 2
    limit = inner + (outer - inner) * t ** 1.6
    return r <= limit


def colour_at(x, y):
    if inside_rounded(x, y, 0.16, 0.12, 0.49, 0.26, 0.05):
        return RED
    if inside_rounded(x, y, 0.51, 0.12, 0.84, 0.26, 0.05):
        return BLUE
    if inside_shield(x, y):
        return GOLD if inside_star(x, y) else WHITE
    return NIGHT


def draw(size, samples=4):
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            total = [0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    for i in range(3):
                        total[i] += c[i]
            row += bytes(round(t / samples ** 2) for t in total)
        rows.append(bytes(row))
    return b''.join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(pixels, 9)) + chunk(b'IEND', b''))


web = pathlib.Path(__file__).resolve().parent.parent / 'web'
for size in (192, 512):
    (web / f'icon-{size}.png').write_bytes(png(size, draw(size)))
    print(f'web/icon-{size}.png')

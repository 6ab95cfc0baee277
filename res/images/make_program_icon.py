#!/usr/bin/env python3
"""Draws the program icon (a white arrow pointer with a dark outline on a rounded blue tile)
as a 48 x 48 RGBA PNG: make_program_icon.py OUTPUT.png. Pure Python, no image library."""
import struct
import sys
import zlib

SIZE = 48

# Arrow pointer outline, in a 16 x 24 design grid scaled by 1.5 and placed at (12, 8).
ARROW = [(0, 0), (0, 17), (4, 13), (7, 20), (10, 19), (7, 12), (12, 12)]


def inside(poly, x, y):
    hit = False
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            hit = not hit
    return hit


def coverage(test, px, py, n=4):
    """Fraction of n x n sub-samples of pixel (px, py) for which test(x, y) holds."""
    return sum(test(px + (i + 0.5) / n, py + (j + 0.5) / n) for i in range(n) for j in range(n)) / (n * n)


def tile(x, y, r=9.0, m=2.0):
    cx = min(max(x, m + r), SIZE - m - r)
    cy = min(max(y, m + r), SIZE - m - r)
    return m <= x <= SIZE - m and m <= y <= SIZE - m and (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def arrow(x, y, grow=0.0):
    ax, ay = (x - 14) / 1.5, (y - 9) / 1.5
    if grow == 0:
        return inside(ARROW, ax, ay)
    return any(inside(ARROW, ax + dx, ay + dy) for dx in (-grow, 0, grow) for dy in (-grow, 0, grow))


def blend(dst, src, a):
    return tuple(round(d * (1 - a) + s * a) for d, s in zip(dst, src))


def main():
    rows = []
    for y in range(SIZE):
        row = bytearray([0])
        for x in range(SIZE):
            t = coverage(tile, x, y)
            shade = 1.0 - 0.35 * y / SIZE
            rgb = (round(40 * shade), round(110 * shade), round(210 * shade))
            outline = coverage(lambda a, b: arrow(a, b, 1.0), x, y)
            rgb = blend(rgb, (20, 20, 30), outline)
            rgb = blend(rgb, (255, 255, 255), coverage(arrow, x, y))
            row += bytes(rgb) + bytes([round(255 * max(t, outline))])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(sys.argv[1], "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the librarian tree's icon of cursor libraries (a stack of cards with
an arrow pointer on the front one, 16 x 16 and 32 x 32, 32 bits with alpha), and packs the .ico
into TYPECULSMALLICO.vtzb as the program's payloads are packed ("VTZB", unpacked size, zlib stream).
Needs only the standard library."""
import struct
import zlib
from pathlib import Path

GRID = 32.0  # shapes are given on a 32 x 32 grid
SAMPLES = 4  # per pixel and axis


def in_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def card(x0, y0, x1, y1, fill, edge=(30, 50, 110)):
    def shade(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return None
        return edge if x < x0 + 1.5 or x >= x1 - 1.5 or y < y0 + 1.5 or y >= y1 - 1.5 else fill
    return shade


ARROW = [(7, 11), (7, 26), (10.5, 22.5), (13, 28), (15.5, 27), (13, 21.5), (18, 21.5)]


def arrow(x, y):
    return (0, 0, 0) if in_polygon(x, y, ARROW) else None


# Front to back: the first shape that covers a sample paints it.
SHAPES = [arrow,
          card(2, 9, 23, 30, (250, 250, 252)),
          card(6, 5, 27, 26, (110, 155, 225)),
          card(10, 1, 31, 22, (70, 110, 190))]


def render(size):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * GRID / size
                    y = (py + (sy + 0.5) / SAMPLES) * GRID / size
                    for shape in SHAPES:
                        colour = shape(x, y)
                        if colour:
                            acc[0] += colour[0]
                            acc[1] += colour[1]
                            acc[2] += colour[2]
                            acc[3] += 1
                            break
            n = SAMPLES * SAMPLES
            covered = acc[3]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((acc[0] // covered, acc[1] // covered, acc[2] // covered, 255 * covered // n))
        rows.append(row)
    return rows


def icon_image(size):
    rows = render(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    stride = ((size + 31) // 32) * 4
    mask = b''
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colour + mask


def main():
    images = [(size, icon_image(size)) for size in (16, 32)]
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in images:
        data += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    data += b''.join(image for _, image in images)
    Path(__file__).with_name('TYPECULSMALLICO.vtzb').write_bytes(b'VTZB' + struct.pack('<I', len(data)) + zlib.compress(data, 9))


if __name__ == '__main__':
    main()

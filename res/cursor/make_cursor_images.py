#!/usr/bin/env python3
"""Draws the cursor editor's pictures and writes them as PNG files into png/ beside this script:

- FRAMESEL: the backgrounds of a selected row of the animation frame list, six side by side
  (focused at x 0, 86, 156 for rows of 86 x 100, 70 x 84 and 54 x 68 pixels; the same unfocused
  210 pixels further right).
- VISTACOMPRESSED: the 18 x 18 badge of a format read from a PNG-compressed entry.
- savewarning: the warning picture of the "Overwrite this Cursor file?" dialog (its document
  picture doc_cur is drawn by ui/make_dialog_pictures.py with the other document pictures).

Standard library only:  python3 res/cursor/make_cursor_images.py
The PNG files are committed; the build compiles them into the cursor library's resource file.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'png')


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def put(self, x, y, rgba):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(rgba)

    def blend(self, x, y, rgba):
        if not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b, a = rgba
        a /= 255.0
        d = self.px[y * self.w + x]
        da = d[3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i, c in enumerate((r, g, b)):
            d[i] = int(round((c * a + d[i] * da * (1 - a)) / oa))
        d[3] = int(round(oa * 255))

    def rect(self, x, y, w, h, rgba):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.put(i, j, rgba)

    def vgradient(self, x, y, w, h, top, bottom):
        for j in range(h):
            t = j / max(1, h - 1)
            c = tuple(int(round(top[k] + (bottom[k] - top[k]) * t)) for k in range(4))
            for i in range(w):
                self.put(x + i, y + j, c)

    def round_frame(self, x, y, w, h, rgba):
        for i in range(x + 1, x + w - 1):
            self.put(i, y, rgba)
            self.put(i, y + h - 1, rgba)
        for j in range(y + 1, y + h - 1):
            self.put(x, j, rgba)
            self.put(x + w - 1, j, rgba)

    def disc(self, cx, cy, r, rgba, ss=4):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                hits = 0
                for sy in range(ss):
                    for sx in range(ss):
                        dx = x + (sx + 0.5) / ss - cx
                        dy = y + (sy + 0.5) / ss - cy
                        hits += dx * dx + dy * dy <= r * r
                if hits:
                    a = rgba[3] * hits / (ss * ss)
                    self.blend(x, y, (rgba[0], rgba[1], rgba[2], int(a)))

    def polygon(self, pts, rgba, ss=4):
        def inside(px, py):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)) - 1, int(max(ys)) + 2):
            for x in range(int(min(xs)) - 1, int(max(xs)) + 2):
                hits = sum(inside(x + (sx + 0.5) / ss, y + (sy + 0.5) / ss) for sy in range(ss) for sx in range(ss))
                if hits:
                    self.blend(x, y, (rgba[0], rgba[1], rgba[2], int(rgba[3] * hits / (ss * ss))))

    def save(self, name):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                raw.extend(bytes(self.px[y * self.w + x]))

        def chunk(tag, data):
            c = struct.pack('>I', len(data)) + tag + data
            return c + struct.pack('>I', zlib.crc32(tag + data) & 0xFFFFFFFF)
        ihdr = struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0)
        data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + \
            chunk(b'IEND', b'')
        os.makedirs(OUT, exist_ok=True)
        with open(os.path.join(OUT, name + '.png'), 'wb') as f:
            f.write(data)


def frame_selection():
    c = Canvas(420, 100, (255, 255, 255, 255))
    rows = [(0, 86, 100), (86, 70, 84), (156, 54, 68)]
    for focused, base in ((True, 0), (False, 210)):
        top = (228, 240, 253, 255) if focused else (248, 248, 248, 255)
        bottom = (193, 227, 255, 255) if focused else (232, 232, 232, 255)
        edge = (153, 222, 253, 255) if focused else (220, 220, 220, 255)
        for x, w, h in rows:
            c.vgradient(base + x + 2, 2, w - 4, h - 4, top, bottom)
            c.round_frame(base + x + 1, 1, w - 2, h - 2, edge)
    c.save('FRAMESEL')


def compressed_badge():
    c = Canvas(18, 18)
    c.disc(9, 9, 8.5, (40, 120, 40, 255))
    c.disc(9, 9, 7.2, (90, 190, 80, 255))
    # A clamp: two arrows pressing towards the middle.
    c.polygon([(4, 4), (14, 4), (9, 8)], (255, 255, 255, 255))
    c.polygon([(4, 14), (14, 14), (9, 10)], (255, 255, 255, 255))
    c.save('VISTACOMPRESSED')


def document(c, x, y, w, h):
    fold = w // 4
    c.polygon([(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)], (110, 110, 120, 255))
    c.polygon([(x + 1, y + 1), (x + w - fold, y + 1), (x + w - 1, y + fold), (x + w - 1, y + h - 1), (x + 1, y + h - 1)],
              (250, 250, 252, 255))
    c.polygon([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], (200, 200, 210, 255))


def arrow(c, x, y, s):
    pts = [(0, 0), (0, 14), (4, 10), (7, 16), (9, 15), (6, 9), (11, 9)]
    c.polygon([(x + px * s, y + py * s) for px, py in pts], (0, 0, 0, 255))
    inner = [(1, 2), (1, 12), (4, 9), (7, 14.5), (7.7, 14.2), (5, 8), (8.6, 8)]
    c.polygon([(x + px * s, y + py * s) for px, py in inner], (255, 255, 255, 255))


def save_warning():
    c = Canvas(48, 48)
    document(c, 6, 2, 30, 40)
    arrow(c, 12, 9, 1.2)
    c.polygon([(33, 24), (47, 47), (19, 47)], (200, 140, 0, 255))
    c.polygon([(33, 27), (44.5, 45.5), (21.5, 45.5)], (255, 205, 40, 255))
    c.rect(32, 32, 2, 8, (40, 30, 0, 255))
    c.rect(32, 42, 2, 2, (40, 30, 0, 255))
    c.save('savewarning')


if __name__ == '__main__':
    frame_selection()
    compressed_badge()
    save_warning()

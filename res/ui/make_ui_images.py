#!/usr/bin/env python3
"""Draws the toolkit's images (check and radio cells, interface graphics sheet, logos, dialog
pictures, program cursors) and writes them as PNG files beside this script.

Standard library only, so that the images can be redrawn on any machine:
    python3 res/ui/make_ui_images.py
The PNG files are committed; the build compiles them into the toolkit's resource file.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, rgba, cover=1.0):
        if not (0 <= x < self.w and 0 <= y < self.h) or cover <= 0:
            return
        r, g, b, a = rgba
        a = a / 255.0 * min(cover, 1.0)
        d = self.px[y * self.w + x]
        da = d[3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            self.px[y * self.w + x] = [0, 0, 0, 0]
            return
        for i, c in enumerate((r, g, b)):
            d[i] = int(round((c * a + d[i] * da * (1 - a)) / oa))
        d[3] = int(round(oa * 255))

    def put(self, x, y, rgba):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(rgba)

    def rect(self, x, y, w, h, rgba):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.put(i, j, rgba)

    def frame(self, x, y, w, h, rgba):
        for i in range(x, x + w):
            self.put(i, y, rgba)
            self.put(i, y + h - 1, rgba)
        for j in range(y, y + h):
            self.put(x, j, rgba)
            self.put(x + w - 1, j, rgba)

    def vgradient(self, x, y, w, h, top, bottom):
        for j in range(h):
            t = j / max(1, h - 1)
            c = tuple(int(round(top[k] + (bottom[k] - top[k]) * t)) for k in range(4))
            for i in range(w):
                self.put(x + i, y + j, c)

    def shape(self, inside, x0, y0, x1, y1, rgba, ss=4):
        """Fills every pixel of the box by the share of its sub-samples inside the shape."""
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                n = 0
                for sy in range(ss):
                    for sx in range(ss):
                        if inside(x + (sx + 0.5) / ss, y + (sy + 0.5) / ss):
                            n += 1
                if n:
                    self.blend(x, y, rgba, n / (ss * ss))

    def disc(self, cx, cy, r, rgba):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, cx - r - 1, cy - r - 1, cx + r + 1,
                   cy + r + 1, rgba)

    def ring(self, cx, cy, r, width, rgba):
        self.shape(lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, cx - r - 1, cy - r - 1,
                   cx + r + 1, cy + r + 1, rgba)

    def line(self, x0, y0, x1, y1, width, rgba):
        def inside(x, y):
            dx, dy = x1 - x0, y1 - y0
            ll = dx * dx + dy * dy
            t = 0 if ll == 0 else max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / ll))
            px, py = x0 + t * dx, y0 + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
        m = width + 1
        self.shape(inside, min(x0, x1) - m, min(y0, y1) - m, max(x0, x1) + m, max(y0, y1) + m, rgba)

    def polygon(self, pts, rgba):
        def inside(x, y):
            c = False
            n = len(pts)
            for i in range(n):
                xa, ya = pts[i]
                xb, yb = pts[(i + 1) % n]
                if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                    c = not c
            return c
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.shape(inside, min(xs), min(ys), max(xs) + 1, max(ys) + 1, rgba)

    def paste(self, other, x, y):
        for j in range(other.h):
            for i in range(other.w):
                p = other.px[j * other.w + i]
                self.blend(x + i, y + j, p, 1.0)

    def save(self, name, alpha=True):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                raw.extend(p if alpha else p[:3])
        def chunk(tag, data):
            c = struct.pack('>I', len(data)) + tag + data
            return c + struct.pack('>I', zlib.crc32(tag + data) & 0xFFFFFFFF)
        ihdr = struct.pack('>IIBBBBB', self.w, self.h, 8, 6 if alpha else 2, 0, 0, 0)
        data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + \
            chunk(b'IEND', b'')
        path = os.path.join(HERE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)


WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)


def rgb(r, g, b, a=255):
    return (r, g, b, a)


# ---------------------------------------------------------------- check boxes and radio buttons
def check_cell(c, x, y, size, checked, state, theme):
    """state: normal, pressed, disabled."""
    if theme == 'vista':
        border = {'normal': rgb(142, 143, 143), 'pressed': rgb(44, 98, 139), 'disabled': rgb(202, 200, 187)}[state]
        top = {'normal': rgb(230, 230, 230), 'pressed': rgb(192, 226, 248), 'disabled': rgb(244, 244, 244)}[state]
        bottom = {'normal': rgb(250, 250, 250), 'pressed': rgb(226, 242, 252), 'disabled': rgb(250, 250, 250)}[state]
        mark = rgb(33, 161, 33) if state != 'disabled' else rgb(180, 180, 170)
    else:
        border = {'normal': rgb(28, 81, 128), 'pressed': rgb(28, 81, 128), 'disabled': rgb(202, 200, 187)}[state]
        top = {'normal': rgb(220, 220, 215), 'pressed': rgb(176, 176, 167), 'disabled': rgb(255, 255, 255)}[state]
        bottom = {'normal': rgb(255, 255, 255), 'pressed': rgb(231, 231, 224), 'disabled': rgb(255, 255, 255)}[state]
        mark = rgb(33, 161, 33) if state != 'disabled' else rgb(202, 200, 187)
    c.rect(x, y, size, size, WHITE)
    c.vgradient(x + 1, y + 1, size - 2, size - 2, top, bottom)
    c.frame(x, y, size, size, border)
    if checked:
        s = size / 13.0
        c.line(x + 3 * s, y + 6.5 * s, x + 5.5 * s, y + 9 * s, 1.8 * s, mark)
        c.line(x + 5.5 * s, y + 9 * s, x + 10 * s, y + 3.5 * s, 1.8 * s, mark)


def radio_cell(c, x, y, size, checked, state, theme):
    c.rect(x, y, size, size, WHITE)
    r = size / 2.0
    cx, cy = x + r, y + r
    if theme == 'vista':
        border = {'normal': rgb(142, 143, 143), 'pressed': rgb(44, 98, 139), 'disabled': rgb(202, 200, 187)}[state]
        fill = {'normal': rgb(236, 236, 236), 'pressed': rgb(200, 230, 250), 'disabled': rgb(246, 246, 246)}[state]
        dot = rgb(30, 90, 160) if state != 'disabled' else rgb(180, 180, 170)
    else:
        border = {'normal': rgb(28, 81, 128), 'pressed': rgb(28, 81, 128), 'disabled': rgb(202, 200, 187)}[state]
        fill = {'normal': rgb(240, 240, 235), 'pressed': rgb(190, 190, 180), 'disabled': WHITE}[state]
        dot = rgb(33, 161, 33) if state != 'disabled' else rgb(202, 200, 187)
    c.disc(cx, cy, r - 0.5, border)
    c.disc(cx, cy, r - 1.5, fill)
    if checked:
        c.disc(cx, cy, r * 0.42, dot)


def dialog_graphics(theme, name):
    c = Canvas(200, 150, WHITE)
    for size, x0, ys in ((13, (0, 13, 26, 39), (0, 13, 26, 39)), (16, (60, 76, 92, 108), (0, 16, 32, 48))):
        xc, xu, xdc, xdu = x0
        ycn, ycp, yrn, yrp = ys
        for checked, xn, xd in ((True, xc, xdc), (False, xu, xdu)):
            check_cell(c, xn, ycn, size, checked, 'normal', theme)
            check_cell(c, xn, ycp, size, checked, 'pressed', theme)
            check_cell(c, xd, ycn, size, checked, 'disabled', theme)
            radio_cell(c, xn, yrn, size, checked, 'normal', theme)
            radio_cell(c, xn, yrp, size, checked, 'pressed', theme)
            radio_cell(c, xd, yrn, size, checked, 'disabled', theme)
    c.save(name, alpha=False)


# ---------------------------------------------------------------- interface graphics sheet
def combo_box(c, x_left, x_mid, x_right, x_arrow, y, h, enabled):
    border = rgb(171, 173, 179) if enabled else rgb(204, 204, 204)
    face = WHITE if enabled else rgb(244, 244, 244)
    for x, w in ((x_left, 5), (x_mid, 8), (x_right, 5)):
        c.rect(x, y, w, h, face)
        for i in range(x, x + w):
            c.put(i, y, border)
            c.put(i, y + h - 1, border)
    for j in range(y + 1, y + h - 1):
        c.put(x_left, j, border)
        c.put(x_right + 4, j, border)
    c.put(x_left, y, rgb(255, 255, 255, 0))
    c.put(x_left, y + h - 1, rgb(255, 255, 255, 0))
    # arrow part: a rounded button with a triangle
    c.vgradient(x_arrow, y, h, h, rgb(242, 242, 242) if enabled else rgb(244, 244, 244),
                rgb(214, 214, 214) if enabled else rgb(236, 236, 236))
    c.frame(x_arrow, y, h, h, border)
    mx, my = x_arrow + h / 2.0, y + h / 2.0
    tri = rgb(40, 40, 40) if enabled else rgb(170, 170, 170)
    c.polygon([(mx - 4, my - 2), (mx + 4, my - 2), (mx, my + 2.5)], tri)


def digit_glyph(c, x, y, digit, lit):
    """A seven-segment digit in a 9 x 15 cell; None draws all segments unlit."""
    on = rgb(120, 255, 120)
    off = rgb(30, 70, 30)
    segs = {0: 'abcdef', 1: 'bc', 2: 'abged', 3: 'abgcd', 4: 'fgbc', 5: 'afgcd', 6: 'afgedc', 7: 'abc',
            8: 'abcdefg', 9: 'abcdfg'}
    active = set(segs[digit]) if (lit and digit is not None) else set()
    c.rect(x, y, 9, 15, rgb(0, 0, 0))
    geo = {'a': (1, 0, 7, 2), 'g': (1, 6.5, 7, 2), 'd': (1, 13, 7, 2), 'f': (0, 1, 2, 6), 'b': (7, 1, 2, 6),
           'e': (0, 8, 2, 6), 'c': (7, 8, 2, 6)}
    for s, (gx, gy, gw, gh) in geo.items():
        col = on if s in active else off
        c.rect(x + int(gx), y + int(gy), int(gw), int(gh), col)


def ui_graphics():
    c = Canvas(320, 200)
    # tool-host background block and the band the digit counters sit on
    c.vgradient(0, 0, 40, 88, rgb(236, 240, 246), rgb(214, 222, 234))
    # close glyphs of the librarian bar (normal, hot, pressed)
    for k, (bg, fg) in enumerate(((None, rgb(90, 90, 90)), (rgb(220, 230, 245), rgb(30, 30, 30)),
                                  (rgb(180, 200, 230), rgb(0, 0, 0)))):
        y = 16 * k
        if bg:
            c.rect(80, y, 17, 16, bg)
        c.line(84.5, y + 4.5, 92.5, y + 12.5, 1.6, fg)
        c.line(92.5, y + 4.5, 84.5, y + 12.5, 1.6, fg)
    # digit counter boxes, active and inactive
    for x0, active in ((41, True), (67, False)):
        edge = rgb(60, 60, 60) if active else rgb(150, 150, 150)
        inner = rgb(0, 0, 0) if active else rgb(90, 90, 90)
        c.rect(x0, 89, 4, 21, edge)
        c.rect(x0 + 1, 90, 3, 19, inner)
        c.rect(x0 + 4, 89, 16, 21, inner)
        c.rect(x0 + 4, 89, 16, 1, edge)
        c.rect(x0 + 4, 109, 16, 1, edge)
        c.rect(x0 + 20, 89, 4, 21, edge)
        c.rect(x0 + 20, 90, 3, 19, inner)
    for d in range(10):
        digit_glyph(c, 96 + 11 * d, 92, d, True)
    digit_glyph(c, 206, 92, None, False)
    c.rect(217, 92, 2, 15, rgb(0, 0, 0))
    c.rect(221, 92, 2, 15, rgb(0, 0, 0))
    c.rect(221, 96, 2, 2, rgb(120, 255, 120))
    c.rect(221, 102, 2, 2, rgb(120, 255, 120))
    c.rect(245, 92, 2, 15, rgb(90, 90, 90))
    # colour button boxes: 120 dpi (24 high) and other screens (21 high), enabled and disabled
    combo_box(c, 139, 148, 160, 165, 112, 24, True)
    combo_box(c, 192, 200, 213, 218, 112, 24, False)
    combo_box(c, 41, 50, 62, 67, 112, 21, True)
    combo_box(c, 90, 98, 111, 116, 112, 21, False)
    c.save('png/UIGRAPHICS.png')


# ---------------------------------------------------------------- logos and dialog pictures
def maker_logo(name, w, h):
    c = Canvas(w, h)
    s = h / 30.0
    c.polygon([(2 * s, 4 * s), (9 * s, 4 * s), (14 * s, 18 * s), (19 * s, 4 * s), (26 * s, 4 * s),
               (17 * s, 27 * s), (11 * s, 27 * s)], rgb(0, 51, 153))
    c.polygon([(14 * s, 18 * s), (19 * s, 4 * s), (26 * s, 4 * s), (20 * s, 20 * s)], rgb(255, 102, 51))
    # a word mark of bars
    x = 32 * s
    for k, bw in enumerate((10, 6, 12, 8, 9, 7, 11)):
        c.rect(int(x), int(10 * s), max(1, int(bw * s)), max(1, int(3 * s)), rgb(90, 90, 90))
        c.rect(int(x), int(17 * s), max(1, int((bw - 2) * s)), max(1, int(2 * s)), rgb(150, 150, 150))
        x += (bw + 3) * s
        if x > w - 4:
            break
    c.save('png/%s.png' % name)


def icon_base(size=48):
    return Canvas(size, size)


def picture(name, draw, size=48):
    c = icon_base(size)
    draw(c, size)
    c.save('png/%s.png' % name)


def draw_document(c, s, color=rgb(255, 255, 255)):
    c.polygon([(10, 4), (30, 4), (38, 12), (38, 44), (10, 44)], rgb(110, 110, 120))
    c.polygon([(11, 5), (29.5, 5), (37, 12.5), (37, 43), (11, 43)], color)
    c.polygon([(30, 4), (30, 12), (38, 12)], rgb(200, 200, 210))
    for k in range(5):
        c.rect(15, 18 + 4 * k, 18, 1, rgb(170, 180, 200))


def draw_arrow_cursor(c, x, y, scale, fill=WHITE, edge=BLACK):
    pts = [(0, 0), (0, 16), (4, 12), (7, 19), (9.5, 18), (6.5, 11.5), (12, 11.5)]
    P = [(x + px * scale, y + py * scale) for px, py in pts]
    c.polygon(P, edge)
    inner = [(x + (px * 0.8 + 1.2) * scale, y + (py * 0.82 + 2) * scale) for px, py in pts]
    c.polygon(inner, fill)


def p_flags(c, s):
    for k, col in enumerate((rgb(0, 85, 164), rgb(239, 65, 53), rgb(0, 140, 70))):
        x = 4 + k * 14
        c.rect(x, 10 + k * 4, 2, 30, rgb(90, 70, 50))
        c.polygon([(x + 2, 10 + k * 4), (x + 16, 13 + k * 4), (x + 2, 20 + k * 4)], col)


def p_symbols(c, s):
    pass


def symbols_strip(name, frames, size, colors):
    c = Canvas(frames * size, size)
    for k in range(frames):
        col = colors[k % len(colors)]
        cx = k * size + size / 2.0
        if k % 3 == 0:
            c.disc(cx, size / 2.0, size * 0.38, col)
        elif k % 3 == 1:
            c.polygon([(cx - size * 0.3, size * 0.2), (cx + size * 0.35, size * 0.5), (cx - size * 0.3, size * 0.8)], col)
        else:
            c.rect(int(cx - size * 0.3), int(size * 0.2), int(size * 0.6), int(size * 0.6), col)
    c.save('png/%s.png' % name)


def p_import(c, s):
    draw_document(c, s)
    c.line(4, 24, 22, 24, 4, rgb(0, 130, 60))
    c.polygon([(20, 16), (30, 24), (20, 32)], rgb(0, 130, 60))


def p_arrow_small(c, s):
    draw_arrow_cursor(c, 14, 6, 1.8)


def p_hourglass_small(c, s):
    c.rect(12, 6, 24, 3, rgb(110, 80, 40))
    c.rect(12, 39, 24, 3, rgb(110, 80, 40))
    c.polygon([(15, 9), (33, 9), (25, 24), (33, 39), (15, 39), (23, 24)], rgb(120, 160, 210))
    c.polygon([(18, 12), (30, 12), (24, 21)], rgb(240, 200, 90))
    c.polygon([(24, 30), (31, 38), (17, 38)], rgb(240, 200, 90))


def p_logo(c, s):
    c.disc(24, 24, 21, rgb(0, 51, 153))
    c.disc(24, 24, 17, rgb(255, 255, 255))
    draw_arrow_cursor(c, 17, 10, 1.5, fill=rgb(255, 102, 51))


def p_rss(c, s):
    c.rect(4, 4, 40, 40, rgb(240, 130, 30))
    c.disc(13, 35, 4, WHITE)
    c.ring(11, 37, 16, 4, WHITE)
    c.ring(11, 37, 27, 4, WHITE)
    c.rect(0, 0, 48, 4, rgb(0, 0, 0, 0))
    c.rect(44, 0, 4, 48, rgb(0, 0, 0, 0))


def p_save(c, s):
    c.rect(6, 6, 36, 36, rgb(40, 70, 140))
    c.rect(12, 8, 24, 14, WHITE)
    c.rect(14, 30, 20, 12, rgb(200, 200, 210))
    c.rect(28, 32, 4, 8, rgb(40, 70, 140))


def p_createdoc(c, s):
    draw_document(c, s)
    c.disc(36, 36, 9, rgb(0, 150, 60))
    c.rect(35, 30, 3, 12, WHITE)
    c.rect(30, 35, 12, 3, WHITE)


def p_loaderr(c, s):
    draw_document(c, s)
    c.disc(35, 35, 10, rgb(210, 40, 40))
    c.line(31, 31, 39, 39, 2.5, WHITE)
    c.line(39, 31, 31, 39, 2.5, WHITE)


def p_revert(c, s):
    draw_document(c, s)
    c.ring(32, 32, 10, 3, rgb(0, 100, 190))
    c.rect(22, 22, 10, 10, rgb(0, 0, 0, 0))
    c.polygon([(20, 28), (28, 28), (24, 34)], rgb(0, 100, 190))


def p_info(c, s):
    c.disc(24, 24, 20, rgb(30, 100, 200))
    c.disc(24, 14, 3, WHITE)
    c.rect(21, 20, 6, 16, WHITE)


# ---------------------------------------------------------------- program cursors (32 x 32)
# ---------------------------------------------------------------- cursor editor
# 1183: the two-tone pattern of the marching selection frame and of the hot-spot marker (8 x 8,
# diagonal bands). 1533: the cursor of Set-Hot-Spot mode, an arrow whose tip (0, 0) is the hot
# spot, with a target beside it.
def editor_images():
    pattern = Canvas(8, 8)
    for y in range(8):
        for x in range(8):
            pattern.put(x, y, BLACK if (x + y) % 8 < 4 else WHITE)
    pattern.save('png/1183.png', alpha=False)
    c = Canvas(32, 32)
    draw_arrow_cursor(c, 0, 0, 1.0)
    c.ring(21, 21, 6, 3, WHITE)
    c.ring(21, 21, 6, 1.2, BLACK)
    c.rect(15, 20, 13, 3, WHITE)
    c.rect(20, 15, 3, 13, WHITE)
    c.rect(16, 21, 11, 1, BLACK)
    c.rect(21, 16, 1, 11, BLACK)
    c.save('cursors/1533.png')


def cursor_images():
    def save(cid, c):
        c.save('cursors/%d.png' % cid)

    def drag(many, copy):
        c = Canvas(32, 32)
        draw_arrow_cursor(c, 0, 0, 1.0)
        for k in (range(2) if many else range(1)):
            o = 3 * k
            c.rect(8 + o, 18 - o, 12, 9, BLACK)
            c.rect(9 + o, 19 - o, 10, 7, WHITE)
        if copy:
            c.rect(22, 22, 9, 9, BLACK)
            c.rect(23, 23, 7, 7, WHITE)
            c.rect(26, 24, 1, 5, BLACK)
            c.rect(24, 26, 5, 1, BLACK)
        return c

    save(5195, drag(False, False))
    save(5196, drag(False, True))
    save(5198, drag(True, False))
    save(5197, drag(True, True))
    hand = Canvas(32, 32)
    # pointing hand, finger tip at (6, 0)
    hand.polygon([(4, 1), (8, 1), (8, 10), (19, 12), (20, 23), (17, 28), (7, 28), (1, 17), (4, 15), (4, 1)], BLACK)
    hand.polygon([(5, 2), (7, 2), (7, 11), (18.5, 13), (19, 22.5), (16.5, 27), (7.5, 27), (2.3, 17.3), (5, 16.5),
                  (5, 2)], WHITE)
    for x in (10, 13, 16):
        hand.rect(x, 16, 1, 6, rgb(120, 120, 120))
    save(5199, hand)
    for cid, col in ((5200, rgb(200, 40, 40)), (5222, rgb(40, 140, 40)), (5221, rgb(40, 40, 200)),
                     (5223, rgb(120, 40, 160))):
        c = Canvas(32, 32)
        draw_arrow_cursor(c, 0, 0, 1.0)
        c.rect(14, 18, 10, 10, BLACK)
        c.rect(15, 19, 8, 8, col)
        save(cid, c)
    dropper = Canvas(32, 32)
    dropper.line(1, 30, 12, 19, 3, BLACK)
    dropper.line(2, 29, 11, 20, 1.2, WHITE)
    dropper.line(13, 18, 21, 10, 6, BLACK)
    dropper.disc(24, 7, 5, BLACK)
    save(1442, dropper)
    pick = Canvas(32, 32)
    pick.rect(15, 4, 1, 9, BLACK)
    pick.rect(15, 18, 1, 9, BLACK)
    pick.rect(4, 15, 9, 1, BLACK)
    pick.rect(18, 15, 9, 1, BLACK)
    pick.frame(13, 13, 5, 5, BLACK)
    save(5229, pick)


# ---------------------------------------------------------------- drawing-tool cursors (32 x 32)
# Black on white only (no inverted pixels: X11 and Wayland cannot show them). Hot spots as the
# tools' table gives them: 5208 (12, 12), 5213 (3, 28), 5216 (3, 4), 5217 (6, 26), others (3, 3).
def tool_cursor_images():
    def save(cid, c):
        c.save('cursors/%d.png' % cid)

    def cross(c, x, y, arm=3):
        # A small cross with a white halo marks the pixel that draws.
        c.rect(x - arm - 1, y - 1, 2 * arm + 3, 3, WHITE)
        c.rect(x - 1, y - arm - 1, 3, 2 * arm + 3, WHITE)
        c.rect(x - arm, y, 2 * arm + 1, 1, BLACK)
        c.rect(x, y - arm, 1, 2 * arm + 1, BLACK)

    def glyph_base():
        c = Canvas(32, 32)
        cross(c, 3, 3)
        return c

    sel = Canvas(32, 32)
    cross(sel, 12, 12, 6)
    for k in range(0, 12, 3):  # dotted frame of a selection
        sel.rect(18 + k, 18, 2, 1, BLACK)
        sel.rect(18 + k, 30, 2, 1, BLACK)
        sel.rect(18, 18 + k, 1, 2, BLACK)
        sel.rect(30, 18 + k, 1, 2, BLACK)
    save(5208, sel)

    dropper = Canvas(32, 32)
    dropper.line(3, 28, 14, 17, 4, BLACK)
    dropper.line(4, 27, 13, 18, 1.6, WHITE)
    dropper.line(14, 17, 22, 9, 7, BLACK)
    dropper.disc(25, 6, 5, BLACK)
    dropper.put(3, 28, BLACK)
    save(5213, dropper)

    replacer = glyph_base()
    replacer.line(12, 28, 22, 14, 5, BLACK)
    replacer.line(13, 27, 21, 15, 2.5, WHITE)
    replacer.rect(20, 8, 9, 7, BLACK)
    replacer.rect(21, 9, 7, 5, WHITE)
    replacer.line(8, 14, 14, 8, 1.2, BLACK)
    save(5214, replacer)

    pencil = glyph_base()
    pencil.polygon([(8, 8), (12, 9), (28, 25), (25, 28), (9, 12)], BLACK)
    pencil.polygon([(10, 10), (12, 10.5), (26.5, 25), (25, 26.5), (10.5, 12)], WHITE)
    save(5215, pencil)

    brush = Canvas(32, 32)
    cross(brush, 3, 4)
    brush.line(14, 15, 28, 29, 4, BLACK)
    brush.line(15, 16, 27, 28, 1.8, WHITE)
    brush.disc(11, 12, 4, BLACK)
    brush.disc(11, 12, 2.5, WHITE)
    save(5216, brush)

    bucket = Canvas(32, 32)
    bucket.polygon([(10, 12), (20, 4), (30, 14), (20, 24)], BLACK)
    bucket.polygon([(12, 12.5), (20, 6.5), (27.5, 14), (20, 21.5)], WHITE)
    bucket.line(10, 12, 6, 22, 3, BLACK)
    bucket.rect(5, 22, 3, 4, BLACK)
    bucket.put(6, 26, BLACK)
    save(5217, bucket)

    def shape_cursor(cid, draw):
        c = glyph_base()
        draw(c)
        save(cid, c)

    def outline_rect(c):
        c.frame(11, 13, 18, 14, BLACK)
        c.frame(12, 14, 16, 12, WHITE)
        c.frame(13, 15, 14, 10, BLACK)

    def filled_rect(c):
        c.rect(11, 13, 18, 14, BLACK)
        c.rect(13, 15, 14, 10, rgb(128, 128, 128))

    def line(c):
        c.line(11, 28, 28, 11, 3, BLACK)
        c.line(12, 27, 27, 12, 1, WHITE)

    def ellipse(c):
        c.ring(20, 20, 9, 3, BLACK)
        c.ring(20, 20, 8, 1, WHITE)

    def filled_ellipse(c):
        c.disc(20, 20, 9, BLACK)
        c.disc(20, 20, 7, rgb(128, 128, 128))

    def frame3d(c):
        c.rect(11, 13, 18, 14, WHITE)
        c.rect(11, 13, 18, 2, rgb(200, 200, 200))
        c.rect(11, 13, 2, 14, rgb(200, 200, 200))
        c.rect(11, 25, 18, 2, BLACK)
        c.rect(27, 13, 2, 14, BLACK)
        c.frame(10, 12, 20, 16, BLACK)

    for cid, draw in ((5218, outline_rect), (5219, filled_rect), (5220, line), (5209, ellipse),
                      (5210, filled_ellipse), (5211, frame3d)):
        shape_cursor(cid, draw)


def main():
    dialog_graphics('vista', 'png/DIALOGSVISTA.png')
    dialog_graphics('xp', 'png/DIALOGSXP.png')
    editor_images()
    ui_graphics()
    maker_logo('NEWLOGOVANTRELSMALL', 120, 30)
    maker_logo('NEWLOGOVANTRELLARGE', 150, 38)
    for name, fn in (('flags', p_flags), ('import', p_import), ('arrow_small', p_arrow_small),
                     ('hourglass_small', p_hourglass_small), ('logo', p_logo), ('rss', p_rss), ('save', p_save),
                     ('createdoc', p_createdoc), ('loaderr', p_loaderr), ('revert', p_revert), ('info', p_info)):
        picture(name, fn)
    symbols_strip('symbols', 6, 10, [rgb(0, 90, 190), rgb(230, 120, 20), rgb(0, 150, 70)])
    symbols_strip('symbols_notes', 4, 16, [rgb(210, 40, 40), rgb(230, 160, 20), rgb(0, 110, 200)])
    cursor_images()
    tool_cursor_images()


if __name__ == '__main__':
    main()

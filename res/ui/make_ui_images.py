#!/usr/bin/env python3
"""Draws the toolkit's images (check and radio cells, interface graphics sheet, dialog pictures,
program cursors) and writes them as PNG files beside this script. The logos and the other dialog
pictures are drawn by make_dialog_pictures.py.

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


def toolbar_frames(c):
    """The toolbar buttons' frames: hot at (32, 0) 24 x 23 and (32, 23) 23 x 22, pressed or checked
    at (56, 0) and (56, 23)."""
    looks = {32: (rgb(255, 255, 255), rgb(216, 232, 252), rgb(140, 176, 228)),
             56: (rgb(214, 228, 248), rgb(182, 206, 240), rgb(98, 134, 196))}
    for x, (top, bottom, edge) in looks.items():
        c.rect(x, 0, 24, 45, rgb(0, 0, 0, 0))
        for y, w, h in ((0, 24, 23), (23, 23, 22)):
            c.vgradient(x + 1, y + 1, w - 2, h - 2, top, bottom)
            c.frame(x, y, w, h, edge)
            for cx, cy in ((x, y), (x + w - 1, y), (x, y + h - 1), (x + w - 1, y + h - 1)):
                c.put(cx, cy, rgb(0, 0, 0, 0))


def menu_pieces(c):
    """The owner-drawn menus' pieces: normal rows (y 22, the check-column gutter, its edge and the
    face), separators (y 45), highlighted rows (y 0, and y 54 at 120 dpi), the check boxes (x 172,
    and x 198 at 120 dpi; grayed below them) and the sub-menu arrow (165, 3)."""
    face, gutter = rgb(252, 252, 252), rgb(241, 241, 241)
    edge_dark, edge_light = rgb(226, 227, 227), rgb(255, 255, 255)
    for y, h in ((22, 26), (45, 8)):
        c.rect(97, y, 22, h, gutter)
        c.rect(119, y, 1, h, edge_dark)
        c.rect(120, y, 1, h, edge_light)
        c.rect(121, y, 20, h, face)
    c.rect(125, 49, 16, 1, edge_dark)
    c.rect(125, 50, 16, 1, edge_light)
    for y, h in ((0, 22), (54, 26)):
        c.rect(97, y, 64, h, gutter)
        c.vgradient(98, y + 1, 62, h - 2, rgb(241, 246, 253), rgb(215, 230, 250))
        c.frame(97, y, 64, h, rgb(170, 204, 246))
        for x, yy in ((97, y), (160, y), (97, y + h - 1), (160, y + h - 1)):
            c.put(x, yy, gutter)
    c.polygon([(165, 3), (169, 6.5), (165, 10)], rgb(0, 0, 0))
    for x, w, h in ((172, 22, 22), (198, 22, 26)):
        for y, grayed in ((0, False), (h, True)):
            c.rect(x, y, w, h, gutter)
            c.rect(x + 2, y + 2, w - 4, h - 4, rgb(246, 246, 246) if grayed else rgb(230, 240, 252))
            c.frame(x + 2, y + 2, w - 4, h - 4, rgb(200, 200, 200) if grayed else rgb(120, 160, 220))
            ink = rgb(150, 150, 150) if grayed else rgb(20, 40, 90)
            mx, my = x + w / 2.0, y + h / 2.0
            c.line(mx - 4.5, my, mx - 1.5, my + 3, 1.8, ink)
            c.line(mx - 1.5, my + 3, mx + 4.5, my - 3.5, 1.8, ink)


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
    menu_pieces(c)
    toolbar_frames(c)
    c.save('png/UIGRAPHICS.png')


# ---------------------------------------------------------------- logos and dialog pictures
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


def p_favorites(c, s):
    # A gold star over a folder corner: the favorites dialogs' picture.
    import math
    c.polygon([(6, 20), (18, 20), (22, 24), (42, 24), (42, 42), (6, 42)], rgb(200, 160, 40))
    c.polygon([(7, 25), (41, 25), (41, 41), (7, 41)], rgb(240, 200, 80))
    pts = []
    for k in range(10):
        r = 16 if k % 2 == 0 else 7
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((30 + r * math.cos(a), 20 + r * math.sin(a)))
    c.polygon(pts, rgb(230, 170, 0))


def p_print(c, s):
    # A printer with a sheet coming out.
    c.rect(12, 4, 24, 16, WHITE)
    c.frame(12, 4, 24, 16, rgb(120, 120, 130))
    for k in range(3):
        c.rect(16, 8 + 4 * k, 16, 1, rgb(170, 180, 200))
    c.rect(4, 18, 40, 16, rgb(90, 95, 110))
    c.rect(6, 20, 36, 3, rgb(140, 145, 160))
    c.disc(38, 28, 2, rgb(0, 170, 70))
    c.rect(10, 30, 28, 14, WHITE)
    c.frame(10, 30, 28, 14, rgb(120, 120, 130))
    c.rect(14, 35, 20, 1, rgb(170, 180, 200))
    c.rect(14, 39, 14, 1, rgb(170, 180, 200))


def snapshot_background_strip():
    # Four 16 x 16 snapshot background tiles: checkerboard (8 x 8, white first), Macintosh
    # pinstripes, white, black.
    c = Canvas(64, 16)
    greys = (237, 245, 254, 245)
    for y in range(16):
        for x in range(16):
            c.put(x, y, WHITE if ((x // 8) + (y // 8)) % 2 == 0 else rgb(239, 239, 239))
            g = greys[y % 4]
            c.put(16 + x, y, rgb(g, g, g))
            c.put(32 + x, y, WHITE)
            c.put(48 + x, y, BLACK)
    c.save('png/SNAPSHOTBACK.png', alpha=False)


def print_size_strip():
    # Four frames: a page holding cells of 0.8, 1.6, 2.4 and 3.2 inches.
    c = Canvas(4 * 48, 48)
    for k, n in enumerate((4, 3, 2, 1)):
        x0 = k * 48 + 8
        c.rect(x0, 4, 32, 40, WHITE)
        c.frame(x0, 4, 32, 40, rgb(120, 120, 130))
        cell = 28 // n
        for i in range(n):
            for j in range(n):
                c.rect(x0 + 2 + i * cell + 1, 6 + j * cell + 1, cell - 2, cell - 2, rgb(0, 100, 190))
    c.save('png/PRINTSIZE.png')


def new_frame_cells():
    # NEWCURSORFORMATSEL128: the Add Frames preview, two cells of 160 x 150 side by side. Left
    # (the new frames copy the current one): a second card behind the frame's card, both in the
    # frame list's selection colours, and a green plus. Right (blank new frames): one grey card.
    # Each card leaves white the 128 x 128 box at (17, 10) where the dialog draws the frame.
    c = Canvas(320, 150, WHITE)

    def card(x, y, top, bottom, edge):
        c.vgradient(x + 1, y + 1, 140, 140, top, bottom)
        c.frame(x, y, 142, 142, edge)
        c.rect(x + 7, y + 7, 128, 128, WHITE)
        c.frame(x + 6, y + 6, 130, 130, edge)

    blue = (rgb(228, 240, 253), rgb(193, 227, 255), rgb(120, 180, 230))
    card(16, 0, *blue)
    card(10, 3, *blue)
    c.disc(149, 139, 9, rgb(40, 140, 60))
    c.rect(144, 138, 11, 3, WHITE)
    c.rect(148, 134, 3, 11, WHITE)
    card(170, 3, rgb(248, 248, 248), rgb(228, 228, 228), rgb(200, 200, 200))
    c.save('png/NEWCURSORFORMATSEL128.png', alpha=False)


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
    new_frame_cells()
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


# ---------------------------------------------------------------------------------------------
# Toolbar images: the strip "SMALL_TOOLBAR" (10 columns by 23 rows of 19 x 18 cells) and the
# command image table beside it (src/ui/CommandImageTable.inc), both from TOOLBAR_IMAGES below.

INK = rgb(60, 66, 82)
BLUE = rgb(58, 110, 190)
PAPER = rgb(255, 255, 255)
YELLOW = rgb(236, 196, 84)
RED = rgb(200, 50, 50)
GREEN = rgb(60, 150, 80)
GREY = rgb(150, 156, 170)
ORANGE = rgb(230, 130, 40)
PURPLE = rgb(130, 80, 170)

TB_CELL_W, TB_CELL_H, TB_COLUMNS, TB_ROWS = 19, 18, 10, 23


class Cell:
    """A 16 x 16 drawing area inside one cell of the strip (one pixel in from its top-left)."""

    def __init__(self, canvas, index):
        self.c = canvas
        self.ox = (index % TB_COLUMNS) * TB_CELL_W + 1
        self.oy = (index // TB_COLUMNS) * TB_CELL_H + 1

    def rect(self, x, y, w, h, col):
        self.c.rect(self.ox + int(x), self.oy + int(y), int(w), int(h), col)

    def frame(self, x, y, w, h, col):
        self.c.frame(self.ox + int(x), self.oy + int(y), int(w), int(h), col)

    def box(self, x, y, w, h, fill, edge=INK):
        self.rect(x, y, w, h, fill)
        self.frame(x, y, w, h, edge)

    def line(self, x0, y0, x1, y1, col, width=1.2):
        self.c.line(self.ox + x0, self.oy + y0, self.ox + x1, self.oy + y1, width, col)

    def poly(self, pts, col):
        self.c.polygon([(self.ox + x, self.oy + y) for x, y in pts], col)

    def disc(self, x, y, r, col):
        self.c.disc(self.ox + x, self.oy + y, r, col)

    def ring(self, x, y, r, w, col):
        self.c.ring(self.ox + x, self.oy + y, r, w, col)


# Motifs: each draws one picture in a Cell.

def m_page(d, x=3, y=1, w=10, h=14, fill=PAPER, lines=True):
    d.poly([(x, y), (x + w - 4, y), (x + w, y + 4), (x + w, y + h), (x, y + h)], INK)
    d.poly([(x + 1, y + 1), (x + w - 4.5, y + 1), (x + w - 1, y + 4.5), (x + w - 1, y + h - 1), (x + 1, y + h - 1)],
           fill)
    if lines:
        for k in range(y + 5, y + h - 2, 3):
            d.rect(x + 2, k, w - 4, 1, GREY)


def m_folder(d, fill=YELLOW):
    d.box(1, 3, 6, 3, fill)
    d.box(1, 5, 14, 9, fill)


def m_arrow(d, direction, col=BLUE, cx=8, cy=8, s=1.0):
    pts = {'left': [(2, 8), (8, 2), (8, 5), (14, 5), (14, 11), (8, 11), (8, 14)],
           'right': [(14, 8), (8, 2), (8, 5), (2, 5), (2, 11), (8, 11), (8, 14)],
           'up': [(8, 2), (14, 8), (11, 8), (11, 14), (5, 14), (5, 8), (2, 8)],
           'down': [(8, 14), (14, 8), (11, 8), (11, 2), (5, 2), (5, 8), (2, 8)]}[direction]
    d.poly([(cx + (x - 8) * s, cy + (y - 8) * s) for x, y in pts], col)


def m_plus(d, x, y, col=GREEN, r=2.5):
    d.line(x - r, y, x + r, y, col, 2)
    d.line(x, y - r, x, y + r, col, 2)


def m_books(d):
    for x, h, col in ((1, 11, BLUE), (5, 12, RED), (9, 10, GREEN)):
        d.box(x, 15 - h, 4, h, col)


def m_screen(d):
    d.box(1, 2, 14, 10, rgb(210, 225, 245))
    d.rect(6, 12, 4, 2, INK)
    d.rect(4, 14, 8, 1, INK)


def m_magnifier(d, sign=None, x=6.5, y=6.5):
    d.ring(x, y, 5, 1.6, INK)
    d.disc(x, y, 3.5, rgb(220, 235, 250))
    d.line(x + 3.5, y + 3.5, 14.5, 14.5, INK, 2.4)
    if sign in ('+', '-'):
        d.line(x - 2, y, x + 2, y, INK, 1.2)
    if sign == '+':
        d.line(x, y - 2, x, y + 2, INK, 1.2)


def m_cursor(d, x=3, y=1, s=0.7, fill=PAPER):
    pts = [(0, 0), (0, 16), (4, 12), (7, 19), (9.5, 18), (6.5, 11.5), (12, 11.5)]
    d.poly([(x + px * s, y + py * s) for px, py in pts], INK)
    d.poly([(x + (px * 0.8 + 1.2) * s, y + (py * 0.82 + 2) * s) for px, py in pts], fill)


def m_badge(d, col):
    d.disc(12.5, 12.5, 3, PAPER)
    d.disc(12.5, 12.5, 2.3, col)


def m_image(d):
    d.box(1, 2, 14, 12, rgb(200, 225, 250))
    d.poly([(2, 13), (6, 7), (9, 11), (11, 9), (14, 13)], GREEN)
    d.disc(11, 5.5, 1.6, YELLOW)


def m_grid_cells(d, n, size=12):
    step = size / n
    for j in range(n):
        for i in range(n):
            col = BLUE if (i + j) % 2 == 0 else PAPER
            d.rect(int(2 + i * step), int(2 + j * step), max(1, int(step)), max(1, int(step)), col)
    d.frame(2, 2, size, size, INK)


def m_palette(d, cols):
    n = len(cols)
    side = 2 if n > 4 else 1
    w = 12 // (n // side)
    for k, col in enumerate(cols):
        i, j = k % (n // side), k // (n // side)
        d.rect(2 + i * w, 2 + j * (12 // side), w, 12 // side, col)
    d.frame(2, 2, 12, 12, INK)


def m_sort(d, mark):
    for k, w in enumerate((10, 7, 4)):
        d.rect(2, 3 + k * 4, w, 2, INK)
    m_arrow(d, 'down', GREEN, 12.5, 8, 0.5)
    d.rect(10, 13, 5, 2, mark)


def m_view(d, kind):
    if kind == 'large':
        for x, y in ((1, 1), (9, 1), (1, 9), (9, 9)):
            d.box(x, y, 6, 6, rgb(200, 225, 250))
    elif kind == 'small':
        for y in (2, 7, 12):
            for x in (1, 9):
                d.box(x, y, 3, 3, rgb(200, 225, 250))
                d.rect(x + 4, y + 1, 3, 1, INK)
    elif kind == 'list':
        for y in (2, 6, 10):
            d.box(1, y, 3, 3, rgb(200, 225, 250))
            d.rect(6, y + 1, 9, 1, INK)
    else:
        d.box(1, 1, 14, 14, PAPER)
        d.rect(1, 1, 14, 3, GREY)
        for y in (6, 9, 12):
            d.rect(3, y, 4, 1, INK)
            d.rect(9, y, 4, 1, INK)


def m_brush_shape(d, shape, size):
    cx = cy = 8
    if shape == 'dot':
        d.disc(cx, cy, max(0.8, size / 2), INK)
    elif shape == 'square':
        d.rect(cx - size // 2, cy - size // 2, size, size, INK)
    elif shape == 'diamond':
        r = size / 2 + 0.5
        d.poly([(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)], INK)
    else:
        sgn = 1 if shape == 'right' else -1
        d.line(cx - 4 * sgn, cy + 4, cx + 4 * sgn, cy - 4, INK, 1.6)


def m_gradient(d, kind):
    for j in range(12):
        for i in range(12):
            if kind == 'h':
                t = i / 11
            elif kind == 'v':
                t = j / 11
            elif kind == 'radial':
                t = min(1, math.hypot(i - 5.5, j - 5.5) / 7.8)
            elif kind == 'angle':
                t = (math.atan2(j - 5.5, i - 5.5) + math.pi) / (2 * math.pi)
            else:
                t = abs(i - 5.5) / 5.5
            v = int(40 + 200 * t)
            d.rect(2 + i, 2 + j, 1, 1, rgb(v, v, 255 - v // 3))
    d.frame(2, 2, 12, 12, INK)


def m_text(d, text_col=INK):
    d.line(3, 14, 8, 2, text_col, 1.8)
    d.line(8, 2, 13, 14, text_col, 1.8)
    d.line(5, 10, 11, 10, text_col, 1.5)


def m_envelope(d):
    d.box(1, 3, 14, 10, PAPER)
    d.line(1.5, 3.5, 8, 9, INK)
    d.line(14.5, 3.5, 8, 9, INK)


def m_film(d):
    d.box(1, 2, 14, 12, rgb(70, 70, 80))
    for x in range(2, 15, 3):
        d.rect(x, 3, 2, 1, PAPER)
        d.rect(x, 12, 2, 1, PAPER)
    d.rect(3, 5, 4, 6, rgb(200, 225, 250))
    d.rect(9, 5, 4, 6, rgb(200, 225, 250))


def m_rotate(d, col=GREEN):
    d.ring(8, 8, 6, 2, col)
    d.rect(9, 0, 7, 7, (0, 0, 0, 0))
    d.poly([(8, 0), (13, 2.5), (8, 5)], col)


def m_layers(d, k):
    for n in range(3):
        y = 3 + n * 4
        col = (BLUE, ORANGE, GREEN)[n] if n == k else rgb(200, 205, 215)
        d.poly([(8, y - 2), (15, y + 1), (8, y + 4), (1, y + 1)], col)
        d.line(1, y + 1, 8, y - 2, INK, 0.8)
        d.line(8, y - 2, 15, y + 1, INK, 0.8)


def m_hourglass(d):
    d.rect(3, 1, 10, 2, INK)
    d.rect(3, 13, 10, 2, INK)
    d.poly([(4, 3), (12, 3), (8, 8), (12, 13), (4, 13), (8, 8)], rgb(240, 220, 160))
    d.poly([(5.5, 12.5), (10.5, 12.5), (8, 10)], ORANGE)


def m_checklist(d):
    for k, y in enumerate((2, 7, 12)):
        d.box(1, y, 3, 3, PAPER)
        if k != 1:
            d.line(1.5, y + 1.5, 2.5, y + 2.5, GREEN, 1)
            d.line(2.5, y + 2.5, 4.5, y - 0.5, GREEN, 1)
        d.rect(6, y + 1, 9, 1, INK)


def m_info(d):
    d.disc(8, 8, 7, BLUE)
    d.disc(8, 4.5, 1.2, PAPER)
    d.rect(7, 7, 2, 6, PAPER)


def m_funnel(d, col):
    d.poly([(1, 2), (15, 2), (10, 8), (10, 14), (6, 12), (6, 8)], col)
    d.frame(1, 2, 14, 1, INK)


def m_octagon(d):
    pts = [(5, 1), (11, 1), (15, 5), (15, 11), (11, 15), (5, 15), (1, 11), (1, 5)]
    d.poly(pts, RED)
    d.line(5, 5, 11, 11, PAPER, 1.8)
    d.line(11, 5, 5, 11, PAPER, 1.8)


def m_crop(d):
    d.line(4, 0, 4, 12, INK, 2)
    d.line(4, 12, 16, 12, INK, 2)
    d.line(0, 4, 12, 4, INK, 2)
    d.line(12, 4, 12, 16, INK, 2)


def m_resize(d):
    d.box(1, 5, 9, 9, rgb(200, 225, 250))
    d.frame(1, 1, 14, 14, GREY)
    d.line(9, 7, 14, 2, BLUE, 1.5)
    d.poly([(15, 1), (15, 6), (10, 1)], BLUE)


def m_save(d):
    d.box(1, 1, 14, 14, BLUE)
    d.box(4, 1, 8, 5, PAPER)
    d.box(3, 9, 10, 6, PAPER)


def m_print(d):
    d.box(4, 1, 8, 6, PAPER)
    d.box(1, 6, 14, 7, rgb(180, 186, 200))
    d.box(4, 10, 8, 5, PAPER)


def m_scissors(d):
    d.ring(4.5, 12, 2.5, 1.2, INK)
    d.ring(11.5, 12, 2.5, 1.2, INK)
    d.line(6, 10, 11.5, 1.5, INK)
    d.line(10, 10, 4.5, 1.5, INK)


def m_copy(d):
    m_page(d, 1, 1, 9, 11, lines=False)
    m_page(d, 6, 4, 9, 11)


def m_paste(d):
    d.box(1, 2, 11, 13, rgb(196, 150, 96))
    d.box(4, 1, 5, 3, rgb(200, 200, 200))
    m_page(d, 6, 6, 9, 9)


def m_cross(d, col=RED):
    d.line(3.5, 3.5, 12.5, 12.5, col, 2.5)
    d.line(12.5, 3.5, 3.5, 12.5, col, 2.5)


def m_refresh(d):
    d.ring(8, 8, 5.5, 2, GREEN)
    d.rect(8, 1, 7, 6, (0, 0, 0, 0))
    d.poly([(8, 0), (13, 3), (8, 6)], GREEN)


def m_fullscreen(d, auto=False):
    d.box(1, 2, 14, 12, PAPER)
    d.line(4, 5, 7, 8, BLUE, 1.5)
    d.line(12, 11, 9, 8, BLUE, 1.5)
    d.poly([(3, 4), (7, 4), (3, 8)], BLUE)
    d.poly([(13, 12), (9, 12), (13, 8)], BLUE)
    if auto:
        m_badge(d, ORANGE)


def m_properties(d):
    m_page(d, 2, 1, 12, 14)
    d.disc(11.5, 11.5, 3, BLUE)
    d.rect(11, 10.5, 1, 3, PAPER)


def m_undo(d, redo=False):
    sgn = -1 if redo else 1
    d.ring(8, 10, 5, 2, BLUE)
    d.rect(0, 10, 16, 6, (0, 0, 0, 0))
    x = 8 - 5 * sgn
    d.poly([(x - 3, 9), (x + 3, 9), (x, 13)], BLUE)


def m_pencil(d, col=YELLOW):
    d.poly([(2, 14), (3, 10), (12, 1), (15, 4), (6, 13)], col)
    d.line(2, 14, 3, 10, INK)
    d.line(3, 10, 12, 1, INK, 1)
    d.line(6, 13, 15, 4, INK, 1)
    d.poly([(2, 14), (2.6, 11.8), (4.2, 13.4)], INK)


def m_brush(d):
    d.line(14, 2, 7, 9, rgb(150, 100, 50), 2.2)
    d.poly([(7, 8), (9, 10), (5, 14), (2, 15), (3, 12)], BLUE)


def m_bucket(d):
    d.poly([(2, 7), (8, 1), (14, 7), (8, 13)], PAPER)
    d.line(2, 7, 8, 1, INK)
    d.line(8, 1, 14, 7, INK)
    d.line(14, 7, 8, 13, INK)
    d.line(8, 13, 2, 7, INK)
    d.poly([(2, 7), (14, 7), (8, 13)], BLUE)
    d.disc(14, 12, 1.8, BLUE)


def m_picker(d):
    d.line(3, 13, 10, 6, INK, 2)
    d.disc(12, 4, 3, INK)
    d.disc(2.5, 13.5, 1.5, RED)


def m_replacer(d):
    m_pencil(d, ORANGE)
    d.disc(12, 12, 2.5, RED)


def m_selection(d):
    for x in range(1, 15, 3):
        d.rect(x, 1, 2, 1, INK)
        d.rect(x, 14, 2, 1, INK)
    for y in range(1, 15, 3):
        d.rect(1, y, 1, 2, INK)
        d.rect(14, y, 1, 2, INK)


def m_shape(d, kind, filled):
    col = BLUE if filled else (0, 0, 0, 0)
    if kind == 'line':
        d.line(2, 14, 14, 2, INK, 1.5)
    elif kind == 'rect':
        d.rect(2, 3, 12, 10, col)
        d.frame(2, 3, 12, 10, INK)
    elif kind == 'ellipse':
        d.ring(8, 8, 6.5, 1.2, INK)
        if filled:
            d.disc(8, 8, 5.5, col)
    else:
        d.rect(2, 3, 12, 10, rgb(220, 220, 225))
        d.rect(2, 3, 12, 1, PAPER)
        d.rect(2, 3, 1, 10, PAPER)
        d.rect(2, 12, 12, 1, INK)
        d.rect(13, 3, 1, 10, INK)


def m_flip(d, vertical):
    if vertical:
        d.poly([(2, 7), (14, 7), (8, 1)], BLUE)
        d.poly([(2, 9), (14, 9), (8, 15)], rgb(200, 215, 240))
    else:
        d.poly([(7, 2), (7, 14), (1, 8)], BLUE)
        d.poly([(9, 2), (9, 14), (15, 8)], rgb(200, 215, 240))


def m_color(d):
    for k, col in enumerate((RED, GREEN, BLUE, YELLOW)):
        d.rect(2 + (k % 2) * 6, 2 + (k // 2) * 6, 6, 6, col)
    d.frame(2, 2, 12, 12, INK)


def m_help(d):
    d.disc(8, 8, 7, BLUE)
    d.ring(8, 6, 2.8, 1.5, PAPER)
    d.rect(5, 6, 3, 3, BLUE)
    d.rect(7, 9, 2, 2, PAPER)
    d.rect(7, 12, 2, 2, PAPER)


def m_snapshot(d):
    d.box(1, 4, 14, 10, rgb(90, 95, 110))
    d.rect(5, 2, 6, 2, rgb(90, 95, 110))
    d.disc(8, 9, 3.2, PAPER)
    d.disc(8, 9, 2, BLUE)


def m_compile(d):
    d.box(2, 5, 12, 10, rgb(196, 150, 96))
    d.poly([(2, 5), (5, 1), (11, 1), (14, 5)], rgb(220, 180, 120))
    d.line(8, 1, 8, 5, INK, 1)


def m_download(d):
    d.rect(2, 13, 12, 2, INK)
    m_arrow(d, 'down', GREEN, 8, 7, 0.75)


def m_globe(d):
    d.disc(8, 8, 7, rgb(90, 150, 220))
    d.ring(8, 8, 7, 1, INK)
    d.line(1, 8, 15, 8, PAPER, 0.8)
    d.ring(8, 8, 3.5, 0.8, PAPER)


def m_librarian_tree(d):
    d.box(1, 1, 5, 4, YELLOW)
    d.box(8, 6, 5, 4, YELLOW)
    d.box(8, 11, 5, 4, YELLOW)
    d.rect(3, 5, 1, 8, INK)
    d.rect(3, 8, 5, 1, INK)
    d.rect(3, 13, 5, 1, INK)


def compose(*parts):
    def draw(d):
        for p in parts:
            p(d)
    return draw


def badge(col):
    return lambda d: m_badge(d, col)


def digits(text, col=INK):
    """Tiny 3 x 5 digits at the bottom right of the picture."""
    font = {'1': ['010', '110', '010', '010', '111'], '2': ['111', '001', '111', '100', '111'],
            '3': ['111', '001', '011', '001', '111'], '4': ['101', '101', '111', '001', '001'],
            '5': ['111', '100', '111', '001', '111'], '6': ['111', '100', '111', '101', '111'],
            '8': ['111', '101', '111', '101', '111'], 'x': ['000', '101', '010', '101', '000']}

    def draw(d):
        x0 = 16 - 4 * len(text)
        d.rect(x0 - 1, 9, 4 * len(text) + 1, 7, PAPER)
        for k, ch in enumerate(text):
            for j, row in enumerate(font[ch]):
                for i, bit in enumerate(row):
                    if bit == '1':
                        d.rect(x0 + 4 * k + i, 10 + j, 1, 1, col)
    return draw


# (image index, picture, commands). Indexes 0 to 5 and 198, 199, 205, 206 are fixed by the
# program's command table; the others follow in order.
TOOLBAR_IMAGES = [
    (0, lambda d: m_arrow(d, 'left'), [32811, 32813, 32812]),
    (1, lambda d: m_arrow(d, 'right'), [32925, 32927, 32926]),
    (2, compose(m_books, lambda d: m_plus(d, 12.5, 3.5, YELLOW)), [32770]),
    (3, compose(m_folder, lambda d: m_arrow(d, 'up', GREEN, 11, 9, 0.45)), [33035, 57601, 33007, 33006, 33038]),
    (4, lambda d: m_fullscreen(d), [33036, 32970, 32928, 33037]),
    (5, m_properties, [32979, 33111, 33112, 32980]),
    (6, compose(lambda d: m_page(d), lambda d: m_plus(d, 12, 12.5, YELLOW)), [57600, 33322, 33323, 33346]),
    (7, m_save, [57603, 32921, 32920, 32917, 32901]),
    (8, m_print, [32900, 32913, 32912]),
    (9, compose(lambda d: m_page(d, 2, 1, 9, 12), lambda d: m_magnifier(d, None, 10, 9)), [57609]),
    (10, m_scissors, [32836, 32838, 32837]),
    (11, m_copy, [32833, 32835, 32834, 57634]),
    (12, m_paste, [33065, 33067, 33066]),
    (13, m_cross, [32841, 32843, 32842]),
    (14, m_refresh, [33115, 33116, 32993]),
    (15, m_librarian_tree, [33254]),
    (16, m_help, [57670]),
    (17, m_snapshot, [33307, 33303, 33306]),
    (18, lambda d: m_undo(d), [57643]),
    (19, lambda d: m_undo(d, True), [57644]),
    (20, m_selection, [33059]),
    (21, m_picker, [33052]),
    (22, m_replacer, [33058]),
    (23, lambda d: m_pencil(d), [33048]),
    (24, m_brush, [33053]),
    (25, m_bucket, [33054]),
    (26, lambda d: m_shape(d, 'line', False), [33060]),
    (27, lambda d: m_shape(d, 'rect', False), [33056]),
    (28, lambda d: m_shape(d, 'rect', True), [33057]),
    (29, lambda d: m_shape(d, 'ellipse', False), [33049]),
    (30, lambda d: m_shape(d, 'ellipse', True), [33050]),
    (31, lambda d: m_shape(d, 'frame', False), [33047]),
    (32, lambda d: m_brush_shape(d, 'dot', 1), [33077]),
    (33, lambda d: m_brush_shape(d, 'square', 3), [33069]),
    (34, lambda d: m_brush_shape(d, 'square', 5), [33068]),
    (35, lambda d: m_brush_shape(d, 'square', 9), [33070]),
    (36, lambda d: m_brush_shape(d, 'diamond', 5), [33072]),
    (37, lambda d: m_brush_shape(d, 'diamond', 3), [33071]),
    (38, lambda d: m_brush_shape(d, 'dot', 3), [33080]),
    (39, lambda d: m_brush_shape(d, 'dot', 5), [33079]),
    (40, lambda d: m_brush_shape(d, 'dot', 7), [33078]),
    (41, lambda d: m_brush_shape(d, 'dot', 9), [33081]),
    (42, lambda d: m_brush_shape(d, 'right', 0), [33073]),
    (43, lambda d: m_brush_shape(d, 'left', 0), [33074]),
    (44, lambda d: d.box(2, 2, 12, 12, BLUE), [33120]),
    (45, lambda d: m_gradient(d, 'h'), [33118]),
    (46, lambda d: m_gradient(d, 'v'), [33119]),
    (47, lambda d: m_gradient(d, 'radial'), [33117]),
    (48, lambda d: m_gradient(d, 'angle'), [33315]),
    (49, lambda d: m_gradient(d, 'reflected'), [33316]),
    (50, lambda d: m_flip(d, True), [32852]),
    (51, lambda d: m_flip(d, False), [32851]),
    (52, lambda d: m_rotate(d), [32853]),
    (53, lambda d: m_text(d), [32855]),
    (54, lambda d: m_funnel(d, PURPLE), [33314]),
    (55, m_color, [32823]),
    (56, compose(m_folder, lambda d: m_arrow(d, 'up', INK, 8, 9.5, 0.4)), [33244]),
    (57, lambda d: m_grid_cells(d, 4), [33183, 32934]),
    (58, m_compile, [32826, 32824]),
    (59, compose(m_folder, lambda d: m_plus(d, 8, 9.5)), [33022, 33021]),
    (60, m_download, [33390]),
    (61, m_globe, [32907]),
    (62, compose(m_folder, lambda d: m_magnifier(d, None, 9, 8)), [32908]),
    (63, m_books, [32909, 33023]),
    (64, compose(m_screen, lambda d: m_page(d, 5, 3, 6, 7, lines=False)), [32807]),
    (65, lambda d: m_fullscreen(d, True), [32805]),
    (66, m_octagon, [32815]),
    (67, lambda d: m_arrow(d, 'right', GREEN), [32821]),
    (68, compose(m_image, badge(BLUE)), [32862]),
    (69, compose(m_image, badge(GREEN)), [33325]),
    (70, m_crop, [32863]),
    (71, m_resize, [32864]),
    (72, compose(m_image, lambda d: m_cursor(d, 7, 5, 0.5)), [32868]),
    (73, compose(m_hourglass, lambda d: m_cursor(d, 7, 5, 0.5)), [32867]),
    (74, m_envelope, [32872]),
    (75, compose(lambda d: m_page(d), lambda d: m_pencil(d, ORANGE)), [32884]),
    (76, compose(m_compile, lambda d: m_arrow(d, 'up', GREEN, 11, 6, 0.45)), [32886]),
    (77, lambda d: m_magnifier(d, '+'), [32971, 33291]),
    (78, lambda d: m_magnifier(d, '-'), [32972, 33289]),
    (79, compose(lambda d: m_cursor(d), lambda d: m_plus(d, 12, 12.5)), [32973]),
    (80, compose(lambda d: m_cursor(d), badge(BLUE)), [33010]),
    (81, lambda d: m_layers(d, 0), [33039]),
    (82, lambda d: m_layers(d, 1), [33040]),
    (83, lambda d: m_layers(d, 2), [33041]),
    (84, compose(lambda d: d.box(1, 4, 14, 8, PAPER), lambda d: d.rect(10, 2, 1, 12, INK),
                 lambda d: m_text(d, BLUE)), [33124]),
    (85, compose(m_compile, lambda d: m_arrow(d, 'down', GREEN, 11, 6, 0.45)), [33136]),
    (86, lambda d: m_magnifier(d), [33143]),
    (87, m_checklist, [33157]),
    (88, compose(lambda d: m_cursor(d), digits('1')), [33163]),
    (89, compose(lambda d: m_cursor(d), digits('3')), [33169]),
    (90, compose(lambda d: m_cursor(d), digits('4')), [33171]),
    (91, compose(lambda d: m_grid_cells(d, 3), lambda d: m_cursor(d, 5, 3, 0.5)), [33384]),
    (92, m_info, [33178]),
    (93, lambda d: m_palette(d, [rgb(0, 0, 0, 255), PAPER]), [33165]),
    (94, lambda d: m_palette(d, [RED, GREEN, BLUE, YELLOW, PURPLE, ORANGE, INK, PAPER]), [33173]),
    (95, lambda d: m_gradient(d, 'h'), [33175]),
    (96, lambda d: m_gradient(d, 'radial'), [33167]),
    (97, lambda d: m_sort(d, BLUE), [33199]),
    (98, lambda d: m_sort(d, GREEN), [33197]),
    (99, lambda d: m_sort(d, ORANGE), [33201]),
    (100, lambda d: m_sort(d, RED), [33195]),
    (101, lambda d: m_arrow(d, 'up', BLUE), [33205]),
    (102, lambda d: m_arrow(d, 'down', BLUE), [33203]),
    (103, compose(m_folder, badge(GREEN)), [33243]),
    (104, lambda d: m_funnel(d, BLUE), [33253]),
    (105, lambda d: m_funnel(d, GREEN), [33256]),
    (106, lambda d: m_funnel(d, ORANGE), [33258]),
    (107, lambda d: m_view(d, 'large'), [33264]),
    (108, lambda d: m_view(d, 'small'), [33268]),
    (109, lambda d: m_view(d, 'list'), [33266]),
    (110, lambda d: m_view(d, 'details'), [33262]),
    (111, compose(m_image, lambda d: m_plus(d, 12, 12.5, YELLOW)), [33368]),
    (112, compose(m_books, badge(ORANGE)), [33374]),
    (113, compose(m_compile, badge(BLUE)), [33385]),
    (114, compose(m_save, lambda d: m_pencil(d, ORANGE)), [33389]),
    # The cursor windows' local toolbars.
    (115, compose(lambda d: m_magnifier(d), badge(GREEN)), [33290]),
    (116, compose(m_cursor, lambda d: m_plus(d, 12, 12.5, YELLOW)), [33024]),
    (117, compose(m_cursor, lambda d: d.line(9.5, 12.5, 14.5, 12.5, RED, 2)), [32844]),
    (118, compose(m_cursor, lambda d: m_arrow(d, 'right', GREEN, 11, 11, 0.45)), [33304]),
    (119, compose(lambda d: m_cursor(d, 5, 4), lambda d: d.disc(4, 3, 2.2, RED)), [33347]),
    (120, compose(m_film, lambda d: m_plus(d, 12, 12.5, YELLOW)), [33378]),
    (121, compose(m_film, lambda d: d.line(9.5, 12.5, 14.5, 12.5, RED, 2)), [33379]),
    (122, compose(m_film, badge(ORANGE)), [33380]),
    (198, compose(m_books, lambda d: m_magnifier(d, None, 9, 8)), [32924]),
    (199, compose(m_globe, lambda d: m_arrow(d, 'down', GREEN, 11, 11, 0.4)), [33033]),
    (205, compose(m_film, lambda d: m_rotate(d, ORANGE)), [33401]),
    (206, compose(m_image, lambda d: m_rotate(d, ORANGE)), [33400]),
]


def toolbar_images():
    strip = Canvas(TB_CELL_W * TB_COLUMNS, TB_CELL_H * TB_ROWS)
    pairs = []
    seen = set()
    for index, draw, commands in TOOLBAR_IMAGES:
        draw(Cell(strip, index))
        for command in commands:
            assert command not in seen, command
            seen.add(command)
            pairs.append((index, command))
    strip.save('png/SMALL_TOOLBAR.png')
    table = os.path.join(HERE, '..', '..', 'src', 'ui', 'CommandImageTable.inc')
    with open(table, 'w') as f:
        f.write('// The command image table: (image index in SMALL_TOOLBAR, command id), sorted by image index.\n'
                '// Written by res/ui/make_ui_images.py together with the image strip; do not edit.\n')
        for index, command in pairs:
            f.write('{%d, %d},\n' % (index, command))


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


# ---------------------------------------------------------------- image view
# 5201: the open hand of move mode (acts at its palm, 15, 15). 5230: the pipette of the
# transparent-areas mode, its tip at (1, 30). addlib: the picture of the add-to-librarian dialogs.
def image_view_images():
    hand = Canvas(32, 32)
    hand.polygon([(8, 14), (8, 6), (11, 5), (12, 12), (13, 3), (16, 3), (17, 12), (18, 4), (21, 5), (21, 13),
                  (23, 8), (26, 9), (25, 20), (21, 28), (11, 28), (5, 20), (4, 15), (7, 14)], BLACK)
    hand.polygon([(9, 15), (9, 7), (10.5, 6.5), (12, 16), (14, 4.5), (15.5, 4.5), (17, 16), (18.5, 5.5),
                  (20, 6), (20.5, 16), (23.5, 9.5), (25, 10), (24, 19.5), (20.5, 27), (11.5, 27), (6, 19.5),
                  (5.5, 16), (7.5, 15.5)], WHITE)
    hand.save('cursors/5201.png')
    pipette = Canvas(32, 32)
    pipette.line(1, 30, 13, 18, 3, BLACK)
    pipette.line(2, 29, 12, 19, 1.2, WHITE)
    pipette.line(14, 17, 22, 9, 6, BLACK)
    pipette.line(15, 16, 21, 10, 3, rgb(120, 170, 230))
    pipette.disc(25, 6, 5, BLACK)
    pipette.disc(25, 6, 3, rgb(90, 90, 100))
    pipette.save('cursors/5230.png')

    def addlib(c, s):
        c.rect(6, 10, 36, 30, rgb(120, 90, 40))
        c.rect(8, 14, 32, 24, rgb(240, 200, 110))
        c.rect(6, 6, 16, 6, rgb(120, 90, 40))
        c.rect(14, 18, 16, 14, WHITE)
        c.frame(14, 18, 16, 14, rgb(90, 110, 150))
        c.rect(17, 25, 5, 4, rgb(60, 150, 80))
        c.disc(36, 36, 8, rgb(0, 150, 70))
        c.rect(35, 31, 2, 10, WHITE)
        c.rect(31, 35, 10, 2, WHITE)

    picture('addlib', addlib)


def main():
    dialog_graphics('vista', 'png/DIALOGSVISTA.png')
    dialog_graphics('xp', 'png/DIALOGSXP.png')
    editor_images()
    ui_graphics()
    for name, fn in (('flags', p_flags), ('import', p_import), ('arrow_small', p_arrow_small),
                     ('hourglass_small', p_hourglass_small), ('logo', p_logo), ('save', p_save),
                     ('createdoc', p_createdoc), ('loaderr', p_loaderr), ('revert', p_revert), ('info', p_info),
                     ('document', draw_document), ('PRINT', p_print), ('favorites', p_favorites)):
        picture(name, fn)
    print_size_strip()
    snapshot_background_strip()
    symbols_strip('symbols', 6, 10, [rgb(0, 90, 190), rgb(230, 120, 20), rgb(0, 150, 70)])
    symbols_strip('symbols_notes', 4, 16, [rgb(210, 40, 40), rgb(230, 160, 20), rgb(0, 110, 200)])
    cursor_images()
    toolbar_images()
    tool_cursor_images()
    image_view_images()


if __name__ == '__main__':
    main()

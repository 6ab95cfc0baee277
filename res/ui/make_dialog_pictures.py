#!/usr/bin/env python3
"""Draws the dialogs' pictures that the other scripts do not: the header logos named by the
captions ("/l:NAME", 136 x 40, the heading starts right of them), the maker's mark and wordmark
of the footer band (NEWLOGOVANTRELSMALL 120 x 30, NEWLOGOVANTRELLARGE 150 x 38), the "IMAGE|"
pictures of the dialogs (48 x 48 beside a 40-unit frame, smaller ones where the frame is
smaller) and their strips (several frames side by side). No "LOGO": resource names are looked up
without regard to case, so a start-up picture of that name would stand in for the About box's
"logo" (the start-up window draws its own picture when there is none).

Drawn four times larger, then reduced, for smooth edges; transparent around the shapes.
    python3 res/ui/make_dialog_pictures.py      (needs Pillow and the DejaVu fonts)
The PNG files are committed in ui/png; src/ui/ui.qrc compiles them in.
"""
import math
import os

from PIL import Image, ImageDraw, ImageEnhance, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'png')
FONTS = '/usr/share/fonts/truetype/dejavu/'
SS = 4  # supersampling

# The palette of the toolkit's other drawn pictures.
INK = (60, 66, 82, 255)
NAVY = (0, 51, 153, 255)
BLUE = (58, 110, 190, 255)
SKY = (120, 170, 230, 255)
PALE = (214, 230, 248, 255)
PAPER = (255, 255, 255, 255)
EDGE = (110, 110, 120, 255)
LINES = (170, 180, 200, 255)
FOLD = (200, 200, 210, 255)
YELLOW = (236, 196, 84, 255)
GOLD = (230, 170, 0, 255)
RED = (210, 40, 40, 255)
GREEN = (0, 150, 60, 255)
LEAF = (90, 170, 90, 255)
ORANGE = (255, 102, 51, 255)
GREY = (150, 156, 170, 255)
DARK = (40, 40, 48, 255)
BROWN = (120, 80, 30, 255)
CARD = (214, 170, 100, 255)
PURPLE = (130, 80, 170, 255)


class Pic:
    """A picture drawn in its own pixel units, stored SS times larger until saved."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.im = Image.new('RGBA', (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.im)

    @staticmethod
    def _p(pts):
        return [(x * SS, y * SS) for x, y in pts]

    def poly(self, pts, fill, outline=None, width=1):
        self.d.polygon(self._p(pts), fill=fill)
        if outline:
            self.line(list(pts) + [pts[0]], outline, width)

    def rect(self, x, y, w, h, fill, outline=None, width=1, radius=0):
        box = [x * SS, y * SS, (x + w) * SS - 1, (y + h) * SS - 1]
        self.d.rounded_rectangle(box, radius=radius * SS, fill=fill, outline=outline,
                                 width=int(width * SS) if outline else 0)

    def ellipse(self, cx, cy, rx, ry, fill=None, outline=None, width=1):
        self.d.ellipse([(cx - rx) * SS, (cy - ry) * SS, (cx + rx) * SS, (cy + ry) * SS], fill=fill,
                       outline=outline, width=int(width * SS))

    def disc(self, cx, cy, r, fill, outline=None, width=1):
        self.ellipse(cx, cy, r, r, fill, outline, width)

    def line(self, pts, fill, width=1):
        self.d.line(self._p(pts), fill=fill, width=max(1, int(round(width * SS))), joint='curve')

    def arc(self, cx, cy, r, start, end, fill, width=1):
        self.d.arc([(cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS], start, end, fill=fill,
                   width=int(width * SS))

    def text(self, x, y, s, size, fill, bold=True, anchor='la'):
        font = ImageFont.truetype(FONTS + ('DejaVuSans-Bold.ttf' if bold else 'DejaVuSans.ttf'), int(size * SS))
        self.d.text((x * SS, y * SS), s, font=font, fill=fill, anchor=anchor)

    def paste(self, other, x, y):
        self.im.alpha_composite(other.im, (int(x * SS), int(y * SS)))

    def image(self):
        return self.im.resize((self.w, self.h), Image.LANCZOS)

    def save(self, name):
        save(self.image(), name)


def save(image, name):
    os.makedirs(OUT, exist_ok=True)
    image.save(os.path.join(OUT, name + '.png'))


def strip(frames):
    """Frames of the same size side by side."""
    w, h = frames[0].size
    out = Image.new('RGBA', (w * len(frames), h), (0, 0, 0, 0))
    for k, f in enumerate(frames):
        out.alpha_composite(f, (k * w, 0))
    return out


def greyed(image):
    """The disabled look: no colour, lighter, a little transparent."""
    alpha = image.getchannel('A')
    grey = ImageEnhance.Color(image).enhance(0.0)
    grey = ImageEnhance.Brightness(grey).enhance(1.35)
    grey.putalpha(alpha.point(lambda a: a * 7 // 10))
    return grey


# ---------------------------------------------------------------- motifs (drawn at any offset and scale)
def pointer(p, x, y, s, fill=PAPER, edge=DARK):
    """The arrow pointer, tip at (x, y), s pixels per unit of a 12 x 19 arrow."""
    pts = [(0, 0), (0, 16), (4, 12), (7, 19), (9.5, 18), (6.5, 11.5), (12, 11.5)]
    p.poly([(x + a * s, y + b * s) for a, b in pts], fill, edge, max(0.8, s * 0.9))


def hourglass(p, x, y, w, h, sand=YELLOW):
    cap = max(1.5, h * 0.1)
    p.rect(x, y, w, cap, BROWN, radius=cap / 3)
    p.rect(x, y + h - cap, w, cap, BROWN, radius=cap / 3)
    m = w * 0.15
    cx = x + w / 2
    p.poly([(x + m, y + cap), (x + w - m, y + cap), (cx + w * 0.08, y + h / 2), (x + w - m, y + h - cap),
            (x + m, y + h - cap), (cx - w * 0.08, y + h / 2)], PALE, BLUE, max(0.8, w / 16))
    p.poly([(x + m * 1.8, y + cap + h * 0.08), (x + w - m * 1.8, y + cap + h * 0.08), (cx, y + h * 0.42)], sand)
    p.poly([(cx, y + h * 0.6), (x + w - m * 1.5, y + h - cap - 0.5), (x + m * 1.5, y + h - cap - 0.5)], sand)


def page(p, x, y, w, h, fill=PAPER, lines=True):
    f = w * 0.3
    p.poly([(x, y), (x + w - f, y), (x + w, y + f), (x + w, y + h), (x, y + h)], fill, EDGE, max(0.8, w / 24))
    p.poly([(x + w - f, y), (x + w - f, y + f), (x + w, y + f)], FOLD, EDGE, max(0.6, w / 30))
    if lines:
        for k in range(4):
            yy = y + h * (0.38 + 0.14 * k)
            if yy < y + h - 2:
                p.line([(x + w * 0.18, yy), (x + w * (0.82 if k % 2 == 0 else 0.6), yy)], LINES, max(0.8, h / 36))


def arrow_right(p, x0, x1, y, width, col, head=None):
    head = head or width * 2.4
    p.line([(x0, y), (x1 - head * 0.8, y)], col, width)
    p.poly([(x1 - head, y - head * 0.7), (x1, y), (x1 - head, y + head * 0.7)], col)


def badge_plus(p, cx, cy, r, col=GREEN):
    p.disc(cx, cy, r, col, PAPER, max(1, r / 5))
    p.line([(cx - r * 0.5, cy), (cx + r * 0.5, cy)], PAPER, r * 0.32)
    p.line([(cx, cy - r * 0.5), (cx, cy + r * 0.5)], PAPER, r * 0.32)


def badge_minus(p, cx, cy, r, col=RED):
    p.disc(cx, cy, r, col, PAPER, max(1, r / 5))
    p.line([(cx - r * 0.5, cy), (cx + r * 0.5, cy)], PAPER, r * 0.32)


def badge_check(p, cx, cy, r, col=GREEN):
    p.disc(cx, cy, r, col, PAPER, max(1, r / 5))
    p.line([(cx - r * 0.5, cy), (cx - r * 0.12, cy + r * 0.42), (cx + r * 0.55, cy - r * 0.42)], PAPER, r * 0.3)


def badge_cross(p, cx, cy, r, col=RED):
    p.disc(cx, cy, r, col, PAPER, max(1, r / 5))
    d = r * 0.42
    p.line([(cx - d, cy - d), (cx + d, cy + d)], PAPER, r * 0.3)
    p.line([(cx + d, cy - d), (cx - d, cy + d)], PAPER, r * 0.3)


def globe(p, cx, cy, r):
    p.disc(cx, cy, r, (70, 140, 220, 255), NAVY, max(1, r / 12))
    # land masses of no particular world
    p.poly([(cx - r * 0.7, cy - r * 0.45), (cx - r * 0.15, cy - r * 0.7), (cx + r * 0.05, cy - r * 0.3),
            (cx - r * 0.3, cy + r * 0.05), (cx - r * 0.2, cy + r * 0.55), (cx - r * 0.55, cy + r * 0.3),
            (cx - r * 0.82, cy - r * 0.1)], LEAF)
    p.poly([(cx + r * 0.3, cy - r * 0.1), (cx + r * 0.78, cy - r * 0.25), (cx + r * 0.7, cy + r * 0.35),
            (cx + r * 0.35, cy + r * 0.62), (cx + r * 0.18, cy + r * 0.25)], LEAF)
    w = max(0.7, r / 18)
    p.ellipse(cx, cy, r * 0.45, r, None, (255, 255, 255, 150), w)
    p.line([(cx - r, cy), (cx + r, cy)], (255, 255, 255, 150), w)
    p.line([(cx, cy - r), (cx, cy + r)], (255, 255, 255, 150), w)
    p.arc(cx, cy, r, 200, 250, (255, 255, 255, 190), max(1, r / 8))


def monitor(p, x, y, w, h):
    sh = h * 0.74
    p.rect(x, y, w, sh, (70, 74, 88, 255), radius=w / 14)
    p.rect(x + w * 0.07, y + w * 0.07, w * 0.86, sh - w * 0.14, (90, 150, 225, 255))
    p.poly([(x + w * 0.07, y + w * 0.07), (x + w * 0.6, y + w * 0.07), (x + w * 0.07, y + sh * 0.6)],
           (150, 195, 245, 255))
    p.poly([(x + w * 0.42, y + sh), (x + w * 0.58, y + sh), (x + w * 0.62, y + h * 0.92), (x + w * 0.38, y + h * 0.92)],
           (110, 114, 128, 255))
    p.rect(x + w * 0.26, y + h * 0.9, w * 0.48, h * 0.1, (80, 84, 98, 255), radius=h * 0.03)


def server(p, x, y, w, h):
    p.rect(x, y, w, h, (84, 90, 108, 255), radius=w / 10)
    n = 4
    for k in range(n):
        yy = y + h * 0.08 + k * h * 0.22
        p.rect(x + w * 0.12, yy, w * 0.76, h * 0.16, (120, 128, 148, 255), radius=1)
        p.disc(x + w * 0.76, yy + h * 0.08, max(0.8, w * 0.05), (80, 220, 110, 255) if k % 2 == 0 else YELLOW)
        p.line([(x + w * 0.2, yy + h * 0.08), (x + w * 0.55, yy + h * 0.08)], (70, 76, 92, 255), max(0.6, h / 40))


def padlock(p, x, y, w, h):
    p.arc(x + w / 2, y + h * 0.38, w * 0.3, 180, 360, (150, 150, 160, 255), max(1.5, w * 0.14))
    p.line([(x + w * 0.2, y + h * 0.38), (x + w * 0.2, y + h * 0.5)], (150, 150, 160, 255), max(1.5, w * 0.14))
    p.line([(x + w * 0.8, y + h * 0.38), (x + w * 0.8, y + h * 0.5)], (150, 150, 160, 255), max(1.5, w * 0.14))
    p.rect(x, y + h * 0.45, w, h * 0.55, GOLD, BROWN, max(0.8, w / 14), radius=w / 10)
    p.disc(x + w / 2, y + h * 0.68, w * 0.1, BROWN)
    p.line([(x + w / 2, y + h * 0.7), (x + w / 2, y + h * 0.86)], BROWN, max(0.8, w * 0.1))


def magnifier(p, cx, cy, r, glass=(200, 225, 250, 200)):
    p.line([(cx + r * 0.7, cy + r * 0.7), (cx + r * 1.7, cy + r * 1.7)], BROWN, r * 0.45)
    p.disc(cx, cy, r, glass, (90, 96, 110, 255), r * 0.22)
    p.arc(cx, cy, r * 0.62, 200, 260, (255, 255, 255, 230), r * 0.14)


def folder(p, x, y, w, h, fill=YELLOW):
    p.poly([(x, y + h * 0.12), (x + w * 0.38, y + h * 0.12), (x + w * 0.46, y), (x + w, y), (x + w, y + h),
            (x, y + h)], (200, 160, 40, 255))
    p.poly([(x, y + h * 0.25), (x + w, y + h * 0.25), (x + w, y + h), (x, y + h)], fill, (170, 130, 30, 255),
           max(0.6, w / 40))


def books(p, x, y, w, h):
    cols = [(0, 90, 190, 255), (200, 60, 50, 255), (0, 140, 70, 255), (230, 150, 30, 255)]
    bw = w / 4.6
    for k, col in enumerate(cols):
        bx = x + k * bw * 1.12
        bh = h * (0.82 + 0.06 * ((k * 7) % 3))
        p.rect(bx, y + h - bh, bw, bh, col, DARK, max(0.5, w / 60), radius=0.5)
        p.line([(bx + bw * 0.2, y + h - bh * 0.75), (bx + bw * 0.8, y + h - bh * 0.75)], (255, 255, 255, 200),
               max(0.5, h / 30))


def film(p, x, y, w, h, frames=3):
    p.rect(x, y, w, h, DARK, radius=w / 20)
    hole = h * 0.1
    for k in range(int(w / (hole * 2.2))):
        hx = x + hole * 0.6 + k * hole * 2.2
        p.rect(hx, y + hole * 0.5, hole, hole, PAPER)
        p.rect(hx, y + h - hole * 1.5, hole, hole, PAPER)
    fw = (w - hole * 2) / frames
    for k in range(frames):
        fx = x + hole + k * fw
        p.rect(fx + fw * 0.08, y + h * 0.24, fw * 0.84, h * 0.52, PALE)
        pointer(p, fx + fw * 0.3, y + h * 0.28, h * 0.022 * (1 + k * 0.15))


def landscape(p, x, y, w, h):
    p.rect(x, y, w, h, (150, 200, 245, 255), EDGE, max(0.6, w / 40))
    p.disc(x + w * 0.72, y + h * 0.3, h * 0.13, YELLOW)
    p.poly([(x + w * 0.02, y + h * 0.98), (x + w * 0.35, y + h * 0.4), (x + w * 0.62, y + h * 0.98)], LEAF)
    p.poly([(x + w * 0.4, y + h * 0.98), (x + w * 0.68, y + h * 0.58), (x + w * 0.98, y + h * 0.98)], (60, 140, 70, 255))


def app_window(p, x, y, w, h):
    p.rect(x, y, w, h, PAPER, EDGE, max(0.6, w / 30))
    p.rect(x, y, w, h * 0.24, BLUE)
    p.rect(x + w * 0.72, y + h * 0.06, w * 0.18, h * 0.12, PAPER)
    p.rect(x + w * 0.12, y + h * 0.38, w * 0.3, h * 0.46, PALE)
    p.line([(x + w * 0.5, y + h * 0.45), (x + w * 0.86, y + h * 0.45)], LINES, max(0.6, h / 18))
    p.line([(x + w * 0.5, y + h * 0.65), (x + w * 0.78, y + h * 0.65)], LINES, max(0.6, h / 18))


def palette_card(p, x, y, w, h):
    p.rect(x, y, w, h, PAPER, EDGE, max(0.6, w / 30), radius=w / 12)
    cols = [RED, GOLD, GREEN, BLUE, PURPLE, ORANGE]
    cw = w * 0.8 / 3
    for k, col in enumerate(cols):
        p.rect(x + w * 0.1 + (k % 3) * cw, y + h * 0.12 + (k // 3) * h * 0.4, cw * 0.86, h * 0.34, col)


def dotted_frame(p, x, y, w, h, col=BLUE):
    step = 4
    for k in range(int(w / step)):
        if k % 2 == 0:
            p.line([(x + k * step, y), (x + k * step + step * 0.8, y)], col, 1.4)
            p.line([(x + k * step, y + h), (x + k * step + step * 0.8, y + h)], col, 1.4)
    for k in range(int(h / step)):
        if k % 2 == 0:
            p.line([(x, y + k * step), (x, y + k * step + step * 0.8)], col, 1.4)
            p.line([(x + w, y + k * step), (x + w, y + k * step + step * 0.8)], col, 1.4)


def star(p, cx, cy, r, col=GOLD):
    pts = []
    for k in range(10):
        rr = r if k % 2 == 0 else r * 0.45
        a = -math.pi / 2 + k * math.pi / 5
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    p.poly(pts, col)


def sparkle(p, cx, cy, r, col=GOLD):
    p.poly([(cx, cy - r), (cx + r * 0.22, cy - r * 0.22), (cx + r, cy), (cx + r * 0.22, cy + r * 0.22), (cx, cy + r),
            (cx - r * 0.22, cy + r * 0.22), (cx - r, cy), (cx - r * 0.22, cy - r * 0.22)], col)


# ---------------------------------------------------------------- the maker's mark and wordmark
def mark(p, x, y, s):
    """The mark: a pointer cutting across a ring, s the side of its square."""
    p.disc(x + s / 2, y + s / 2, s * 0.47, NAVY)
    p.disc(x + s / 2, y + s / 2, s * 0.33, PAPER)
    p.arc(x + s / 2, y + s / 2, s * 0.4, 300, 40, ORANGE, s * 0.1)
    pointer(p, x + s * 0.36, y + s * 0.18, s * 0.036, fill=ORANGE, edge=NAVY)


def maker_logo(name, w, h):
    p = Pic(w, h)
    mark(p, 1, 1, h - 2)
    x = h + 3
    p.text(x, h * 0.5, 'Vantrel', h * 0.56, NAVY, anchor='lm')
    font = ImageFont.truetype(FONTS + 'DejaVuSans-Bold.ttf', int(h * 0.56 * SS))
    tw = font.getlength('Vantrel') / SS
    p.rect(x, h * 0.82, tw, max(1.2, h * 0.06), ORANGE)
    tag = ImageFont.truetype(FONTS + 'DejaVuSans.ttf', int(h * 0.3 * SS))
    if x + tw + 3 + tag.getlength('software') / SS <= w:
        p.text(x + tw + 3, h * 0.5, 'software', h * 0.3, GREY, bold=False, anchor='lm')
    p.save(name)


# ---------------------------------------------------------------- header logos (136 x 40)
def header(name, draw):
    p = Pic(136, 40)
    draw(p)
    p.save(name)


def flow(p, x0, x1, y=30):
    """The blue path of the header logos, from one picture to the next."""
    arrow_right(p, x0, x1, y, 2, BLUE, 6)


def h_newcur(p):
    pointer(p, 10, 4, 1.6)
    hourglass(p, 44, 6, 20, 30)
    sparkle(p, 80, 12, 8)
    page(p, 96, 2, 28, 36, lines=False)
    pointer(p, 104, 10, 0.9)
    badge_plus(p, 124, 30, 8)


def h_newcursorcur(p):
    page(p, 6, 2, 28, 36, lines=False)
    pointer(p, 14, 9, 1.0)
    flow(p, 40, 70)
    pointer(p, 80, 4, 1.7)
    badge_plus(p, 118, 28, 9)


def h_newcursorani(p):
    page(p, 6, 2, 28, 36, lines=False)
    hourglass(p, 12, 10, 14, 22)
    flow(p, 40, 62)
    film(p, 66, 8, 60, 26)
    badge_plus(p, 126, 30, 8)


def h_newimage(p):
    page(p, 6, 2, 28, 36, lines=False)
    landscape(p, 10, 14, 20, 16)
    flow(p, 40, 64)
    landscape(p, 70, 4, 46, 32)
    badge_plus(p, 120, 30, 9)


def h_importbitmap(p):
    landscape(p, 4, 6, 40, 28)
    flow(p, 48, 76)
    pointer(p, 84, 4, 1.7)
    hourglass(p, 110, 10, 16, 26)


def h_addframes(p):
    film(p, 4, 8, 84, 26, frames=4)
    flow(p, 92, 106)
    page(p, 108, 4, 22, 30, lines=False)
    badge_plus(p, 126, 30, 9)


def h_addformat(p):
    for k, sz in enumerate((14, 20, 28)):
        x = 4 + k * 26 + (k * k)
        y = 36 - sz
        p.rect(x, y, sz, sz, PAPER, EDGE, 1)
        pointer(p, x + sz * 0.25, y + sz * 0.12, sz / 26)
    flow(p, 88, 104)
    badge_plus(p, 118, 24, 9)


def h_batchcreate(cursor_kind):
    def draw(p):
        for k in range(3):
            landscape(p, 2 + k * 7, 2 + k * 5, 28, 20)
        flow(p, 48, 72)
        for k in range(3):
            x = 78 + k * 19
            page(p, x, 8 + (k % 2) * 2, 17, 24, lines=False)
            if cursor_kind == 'ani':
                hourglass(p, x + 4, 14 + (k % 2) * 2, 9, 14)
            else:
                pointer(p, x + 4, 13 + (k % 2) * 2, 0.6)
    return draw


def h_fileassociations(p):
    for k, (kind, x) in enumerate((('cur', 4), ('ani', 30), ('cul', 56))):
        page(p, x, 4 + k * 2, 24, 32, lines=False)
        if kind == 'cur':
            pointer(p, x + 7, 11, 0.8)
        elif kind == 'ani':
            hourglass(p, x + 6, 14 + k * 2, 12, 16)
        else:
            books(p, x + 4, 16 + k * 2, 16, 16)
    flow(p, 84, 100)
    app_window(p, 102, 8, 32, 26)


def h_programfile(p):
    app_window(p, 4, 4, 44, 32)
    flow(p, 52, 76)
    pointer(p, 84, 4, 1.4)
    badge_check(p, 118, 26, 9)


def h_searchcomputer(p):
    monitor(p, 4, 2, 46, 38)
    folder(p, 58, 12, 32, 24)
    magnifier(p, 104, 16, 12)


def h_searchlibrarian(p):
    books(p, 4, 6, 52, 32)
    page(p, 62, 4, 26, 34, lines=True)
    magnifier(p, 104, 16, 12)


def h_searchinternet(p):
    globe(p, 22, 20, 18)
    landscape(p, 48, 8, 36, 26)
    magnifier(p, 104, 16, 12)


def h_plugin(accent):
    def draw(p):
        app_window(p, 4, 6, 40, 30)
        p.rect(12, 16, 14, 14, accent, radius=2)
        flow(p, 48, 70)
        # the plug-in: a puzzle piece
        p.rect(76, 10, 24, 24, (120, 170, 230, 255), NAVY, 1, radius=3)
        p.disc(100, 22, 5, (120, 170, 230, 255), NAVY, 1)
        p.rect(96, 17, 4, 10, (120, 170, 230, 255))
        p.disc(88, 10, 5, (120, 170, 230, 255), NAVY, 1)
        p.rect(83, 10, 10, 4, (120, 170, 230, 255))
        pointer(p, 112, 6, 1.3)
    return draw


# ---------------------------------------------------------------- dialog pictures
def picture(name, size, draw):
    p = Pic(size, size)
    draw(p, size / 48.0)
    p.save(name)


def p_screen(p, s):
    monitor(p, 2 * s, 4 * s, 44 * s, 40 * s)
    pointer(p, 20 * s, 10 * s, 0.9 * s)


def p_webupdate(p, s):
    server(p, 6 * s, 4 * s, 22 * s, 40 * s)
    globe(p, 33 * s, 30 * s, 13 * s)


def p_updateok(p, s):
    monitor(p, 2 * s, 4 * s, 44 * s, 40 * s)
    badge_check(p, 34 * s, 30 * s, 12 * s)


def p_err(p, s):
    p.disc(24 * s, 24 * s, 21 * s, RED, (150, 20, 20, 255), 1.5 * s)
    d = 8.5 * s
    p.line([(24 * s - d, 24 * s - d), (24 * s + d, 24 * s + d)], PAPER, 5 * s)
    p.line([(24 * s + d, 24 * s - d), (24 * s - d, 24 * s + d)], PAPER, 5 * s)


def p_internet(p, s):
    globe(p, 24 * s, 24 * s, 21 * s)


def p_internet_lock(p, s):
    globe(p, 20 * s, 20 * s, 18 * s)
    padlock(p, 27 * s, 22 * s, 18 * s, 24 * s)


def p_copyright(p, s):
    c = 24 * s
    p.disc(c, c, 21 * s, PALE, NAVY, 3.5 * s)
    p.arc(c, c, 10 * s, 40, 320, NAVY, 5 * s)


def p_sillaret(p, s):
    """The icon editor: a grid of icon pixels with a pencil over it."""
    colours = (BLUE, SKY, GOLD, RED, LEAF, PALE)
    for row in range(4):
        for col in range(4):
            p.rect((4 + col * 9) * s, (4 + row * 9) * s, 8 * s, 8 * s, colours[(row * 3 + col) % len(colours)])
    p.rect(3 * s, 3 * s, 37 * s, 37 * s, None, EDGE, 1.5 * s)
    p.poly([(44 * s, 22 * s), (26 * s, 40 * s), (21 * s, 45 * s), (23 * s, 39 * s), (41 * s, 19 * s)], YELLOW, INK,
           1.2 * s)
    p.poly([(21 * s, 45 * s), (23 * s, 39 * s), (26 * s, 40 * s)], INK)


def p_help(p, s):
    c = 24 * s
    p.disc(c, c, 22 * s, BLUE, NAVY, 1.5 * s)
    p.text(c, c + 1 * s, '?', 34 * s, PAPER, anchor='mm')


def p_search(p, s):
    page(p, 4 * s, 2 * s, 30 * s, 40 * s)
    magnifier(p, 28 * s, 26 * s, 10 * s)


def p_select(p, s, minus=False):
    dotted_frame(p, 3 * s, 5 * s, 34 * s, 30 * s)
    page(p, 10 * s, 11 * s, 14 * s, 18 * s, lines=False)
    landscape(p, 20 * s, 16 * s, 13 * s, 11 * s)
    (badge_minus if minus else badge_plus)(p, 36 * s, 36 * s, 10 * s)


def p_libexport(p, s):
    books(p, 2 * s, 6 * s, 26 * s, 24 * s)
    arrow_right(p, 14 * s, 34 * s, 36 * s, 3 * s, GREEN, 8 * s)
    page(p, 32 * s, 18 * s, 14 * s, 20 * s, lines=False)
    pointer(p, 36 * s, 24 * s, 0.45 * s)
    page(p, 34 * s, 2 * s, 12 * s, 16 * s, lines=False)


def p_rss(p, s):
    p.rect(3 * s, 3 * s, 42 * s, 42 * s, (240, 130, 30, 255), (200, 100, 20, 255), 1 * s, radius=7 * s)
    p.disc(14 * s, 34 * s, 4.5 * s, PAPER)
    p.arc(12 * s, 36 * s, 16 * s, 270, 360, PAPER, 5 * s)
    p.arc(12 * s, 36 * s, 27 * s, 270, 360, PAPER, 5 * s)


def doc(kind):
    def draw(p, s):
        page(p, 5 * s, 1 * s, 38 * s, 46 * s, lines=kind in ('exe',))
        if kind == 'cur':
            pointer(p, 15 * s, 12 * s, 1.4 * s)
        elif kind == 'ani':
            hourglass(p, 14 * s, 14 * s, 20 * s, 28 * s)
        elif kind == 'cul':
            books(p, 11 * s, 18 * s, 26 * s, 24 * s)
        elif kind == 'img':
            landscape(p, 10 * s, 18 * s, 28 * s, 22 * s)
        elif kind == 'exe':
            app_window(p, 10 * s, 18 * s, 28 * s, 22 * s)
    return draw


def component(kind, size=32):
    """A component that may be missing (frame 0) or present (frame 1, greyed)."""
    p = Pic(size, size)
    s = size / 48.0
    if kind == 'browser':
        app_window(p, 2 * s, 6 * s, 44 * s, 36 * s)
        globe(p, 30 * s, 30 * s, 12 * s)
    else:  # a media player: a film frame with a play button
        film(p, 2 * s, 8 * s, 44 * s, 32 * s, frames=2)
        p.disc(24 * s, 24 * s, 11 * s, (255, 255, 255, 235), NAVY, 1.5 * s)
        p.poly([(20 * s, 17 * s), (31 * s, 24 * s), (20 * s, 31 * s)], NAVY)
    image = p.image()
    return strip([image, greyed(image)])


def arrows_strip(left):
    """Three frames of three chevrons; the lit chevron travels towards the server (or back)."""
    frames = []
    for k in range(3):
        p = Pic(48, 24)
        for i in range(3):
            lit = i == k
            col = (0, 150, 60, 255) if lit else (190, 200, 214, 255)
            x = 6 + i * 14
            pts = [(x, 4), (x + 8, 4), (x + 16, 12), (x + 8, 20), (x, 20), (x + 8, 12)]
            if left:
                pts = [(48 - a, b) for a, b in pts]
            p.poly(pts, col)
        image = p.image()
        frames.append(image)
    if left:
        frames = frames[::-1]
    return strip(frames)


def engine_strip():
    """Six 16 x 16 cells beside the search engines' buttons: a coloured tile with a letter each
    (cell 0 the first engine, cell 5 the second, cells 1 to 4 the others)."""
    cells = [('G', (66, 120, 220, 255)), ('A', (120, 80, 190, 255)), ('T', (0, 150, 140, 255)),
             ('P', (230, 130, 30, 255)), ('F', (220, 50, 120, 255)), ('W', (0, 140, 70, 255))]
    frames = []
    for letter, col in cells:
        p = Pic(16, 16)
        p.rect(1, 1, 14, 14, col, None, radius=3)
        p.text(8, 8.5, letter, 10, PAPER, anchor='mm')
        frames.append(p.image())
    return strip(frames)


def main():
    maker_logo('NEWLOGOVANTRELSMALL', 120, 30)
    maker_logo('NEWLOGOVANTRELLARGE', 150, 38)
    for name, draw in (('NEWCUR', h_newcur), ('NEWCURSORCUR', h_newcursorcur), ('NEWCURSORANI', h_newcursorani),
                       ('NEWIMAGE', h_newimage), ('IMPORTBITMAP', h_importbitmap), ('ADDFRAMES', h_addframes),
                       ('ADDFORMAT', h_addformat), ('BATCHCREATECUR', h_batchcreate('cur')),
                       ('BATCHCREATEANI', h_batchcreate('ani')), ('FILEASSOCIATIONS', h_fileassociations),
                       ('PROGRAMFILE', h_programfile), ('SEARCHCOMPUTER', h_searchcomputer),
                       ('SEARCHLIBRARIAN', h_searchlibrarian), ('SEARCHINTERNET', h_searchinternet),
                       ('PHOTOSHOPPLUGIN', h_plugin((40, 80, 160, 255))),
                       ('ILLUSTRATORPLUGIN', h_plugin((230, 130, 30, 255)))):
        header(name, draw)
    for name, size, draw in (('screen', 48, p_screen), ('webupdate', 48, p_webupdate), ('updateok', 48, p_updateok),
                             ('err', 48, p_err), ('internet', 48, p_internet), ('internet_lock', 48, p_internet_lock),
                             ('search', 48, p_search), ('select', 48, p_select),
                             ('unselect', 48, lambda p, s: p_select(p, s, True)), ('libexport', 48, p_libexport),
                             ('rss', 32, p_rss), ('copyright', 32, p_copyright), ('sillaret', 48, p_sillaret),
                             ('help', 24, p_help),
                             ('doc_cur', 24, doc('cur')), ('doc_ani', 24, doc('ani')), ('doc_cul', 24, doc('cul')),
                             ('doc_img', 24, doc('img')), ('doc_exe', 24, doc('exe'))):
        picture(name, size, draw)
    save(component('browser'), 'internetexplorer')
    save(component('player'), 'quicktime')
    save(arrows_strip(False), 'arrowanim3x1')
    save(arrows_strip(True), 'arrowleftanim3x1')
    save(engine_strip(), 'searchengine')


if __name__ == '__main__':
    main()

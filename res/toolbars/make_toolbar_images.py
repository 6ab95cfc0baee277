#!/usr/bin/env python3
"""Draws the cool bar's pictures and writes them as PNG files beside this script (png/):

- MAIN_TOOLBAR_NORMAL_ALPHA, MAIN_TOOLBAR_HOT_ALPHA, MAIN_TOOLBAR_DISABLED_ALPHA: one row of 30
  cells of 26 x 26 (cell n is image n of the main toolbar's table; cell 0 stays empty). Pictures
  that the small command strip has are taken from it and enlarged; the others are drawn here.
- NEW: the badge of new items in menus (34 x 14).
- RSS_TOOLBAR_RGBA: four cells of 42 x 18, the news button (0 on, 1 and 3 blinking, 2 off).

Needs Pillow:  /usr/bin/python3 res/toolbars/make_toolbar_images.py
The PNG files are committed; the build compiles them in (src/app/shell_bars.qrc).
"""
import os
import re

from PIL import Image, ImageDraw, ImageEnhance

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CELL = 26
SCALE = 4

# image index of the main toolbar table -> command id
IMAGES = {1: 32908, 2: 57601, 3: 33145, 4: 33254, 5: 32838, 6: 32835, 7: 33067, 8: 32913, 9: 32891,
          10: 32771, 11: 32982, 12: 32928, 13: 33142, 14: 33111, 15: 32896, 16: 32843, 17: 32813,
          18: 32927, 19: 33033, 20: 33116, 21: 32937, 22: 32921, 24: 57600, 25: 32909, 26: 57643,
          27: 57644, 28: 33251, 29: 32826}


def strip_cells():
    table = {}
    with open(os.path.join(ROOT, 'src/ui/CommandImageTable.inc')) as f:
        for m in re.finditer(r'\{(\d+), (\d+)\}', f.read()):
            table.setdefault(int(m.group(2)), int(m.group(1)))
    strip = Image.open(os.path.join(ROOT, 'res/ui/png/SMALL_TOOLBAR.png')).convert('RGBA')
    return table, strip


def from_strip(strip, index):
    x, y = (index % 10) * 19, (index // 10) * 18
    cell = strip.crop((x, y, x + 19, y + 18)).resize((24, 23), Image.LANCZOS)
    out = Image.new('RGBA', (CELL, CELL))
    out.alpha_composite(cell, (1, 2))
    return out


def big():
    im = Image.new('RGBA', (CELL * SCALE, CELL * SCALE))
    return im, ImageDraw.Draw(im)


def S(*v):
    return [c * SCALE for c in v]


def done(im):
    return im.resize((CELL, CELL), Image.LANCZOS)


def draw_find():
    im, d = big()
    d.ellipse(S(3, 3, 17, 17), fill=(220, 236, 255, 255), outline=(40, 70, 130, 255), width=2 * SCALE)
    d.line(S(15, 15, 23, 23), fill=(120, 80, 40, 255), width=4 * SCALE)
    return done(im)


def draw_star(fill):
    im, d = big()
    import math
    pts = []
    for i in range(10):
        r = 11 if i % 2 == 0 else 4.6
        a = -math.pi / 2 + i * math.pi / 5
        pts.append(((13 + r * math.cos(a)) * SCALE, (14 + r * math.sin(a)) * SCALE))
    d.polygon(pts, fill=fill, outline=(150, 100, 0, 255))
    return done(im)


def draw_display():
    im, d = big()
    d.rectangle(S(2, 3, 24, 18), fill=(60, 90, 160, 255), outline=(30, 40, 70, 255), width=SCALE)
    d.rectangle(S(4, 5, 12, 16), fill=(200, 220, 250, 255))
    d.rectangle(S(14, 5, 22, 16), fill=(170, 200, 240, 255))
    d.rectangle(S(10, 19, 16, 22), fill=(90, 90, 100, 255))
    d.rectangle(S(6, 22, 20, 24), fill=(90, 90, 100, 255))
    return done(im)


def draw_globe():
    im, d = big()
    d.ellipse(S(2, 2, 24, 24), fill=(70, 140, 220, 255), outline=(20, 60, 120, 255), width=SCALE)
    d.ellipse(S(8, 2, 18, 24), outline=(220, 240, 255, 255), width=SCALE)
    d.line(S(2, 13, 24, 13), fill=(220, 240, 255, 255), width=SCALE)
    d.polygon(S(6, 7, 11, 6, 12, 11, 8, 14, 5, 11), fill=(80, 170, 70, 255))
    d.polygon(S(15, 14, 20, 13, 21, 18, 16, 21), fill=(80, 170, 70, 255))
    return done(im)


def draw_acquire():
    im, d = big()
    d.rectangle(S(2, 12, 24, 21), fill=(190, 190, 200, 255), outline=(70, 70, 80, 255), width=SCALE)
    d.polygon(S(4, 12, 8, 5, 22, 5, 24, 12), fill=(150, 200, 240, 255), outline=(70, 70, 80, 255))
    d.rectangle(S(17, 15, 21, 17), fill=(60, 200, 60, 255))
    return done(im)


def draw_image():
    im, d = big()
    d.rectangle(S(2, 4, 23, 22), fill=(255, 255, 255, 255), outline=(80, 80, 90, 255), width=SCALE)
    d.rectangle(S(4, 6, 21, 20), fill=(150, 200, 250, 255))
    d.polygon(S(4, 20, 10, 12, 14, 17, 17, 14, 21, 20), fill=(60, 150, 60, 255))
    d.ellipse(S(15, 7, 19, 11), fill=(250, 210, 40, 255))
    return done(im)


def draw_help():
    im, d = big()
    d.ellipse(S(2, 2, 24, 24), fill=(40, 100, 200, 255), outline=(20, 50, 120, 255), width=SCALE)
    d.arc(S(8, 6, 18, 15), 180, 60, fill=(255, 255, 255, 255), width=3 * SCALE)
    d.line(S(14, 14, 13, 17), fill=(255, 255, 255, 255), width=3 * SCALE)
    d.ellipse(S(11, 18, 15, 22), fill=(255, 255, 255, 255))
    return done(im)


def draw_customize():
    im, d = big()
    d.polygon(S(4, 2, 4, 20, 9, 15, 12, 22, 15, 21, 12, 14, 18, 14), fill=(255, 255, 255, 255),
              outline=(0, 0, 0, 255))
    d.ellipse(S(15, 15, 25, 25), fill=(120, 120, 130, 255), outline=(50, 50, 60, 255), width=SCALE)
    d.ellipse(S(18, 18, 22, 22), fill=(230, 230, 230, 255))
    return done(im)


def hot(im):
    return ImageEnhance.Brightness(ImageEnhance.Color(im).enhance(1.35)).enhance(1.08)


def disabled(im):
    grey = ImageEnhance.Color(im).enhance(0.0)
    grey = ImageEnhance.Brightness(grey).enhance(1.25)
    r, g, b, a = grey.split()
    return Image.merge('RGBA', (r, g, b, a.point(lambda v: v * 55 // 100)))


def main_toolbar():
    table, strip = strip_cells()
    drawn = {33145: draw_find, 32891: lambda: draw_star((250, 200, 40, 255)), 32771: draw_display,
             32982: draw_globe, 33142: draw_acquire, 32896: draw_image, 32937: draw_help,
             33251: draw_customize}
    normal = Image.new('RGBA', (CELL * 30, CELL))
    hots = Image.new('RGBA', (CELL * 30, CELL))
    dis = Image.new('RGBA', (CELL * 30, CELL))
    for index, command in IMAGES.items():
        if command in drawn:
            cell = drawn[command]()
        elif command in table:
            cell = from_strip(strip, table[command])
        else:
            cell = draw_star((200, 200, 200, 255))
        normal.alpha_composite(cell, (index * CELL, 0))
        hots.alpha_composite(hot(cell), (index * CELL, 0))
        dis.alpha_composite(disabled(cell), (index * CELL, 0))
    normal.save(os.path.join(HERE, 'png/MAIN_TOOLBAR_NORMAL_ALPHA.png'))
    hots.save(os.path.join(HERE, 'png/MAIN_TOOLBAR_HOT_ALPHA.png'))
    dis.save(os.path.join(HERE, 'png/MAIN_TOOLBAR_DISABLED_ALPHA.png'))


def news_button():
    out = Image.new('RGBA', (42 * 4, 18))
    looks = [((255, 140, 20), (255, 255, 255)), ((255, 200, 60), (120, 40, 0)),
             ((170, 170, 170), (245, 245, 245)), ((230, 90, 10), (255, 255, 200))]
    for i, (back, fore) in enumerate(looks):
        im = Image.new('RGBA', (42 * SCALE, 18 * SCALE))
        d = ImageDraw.Draw(im)
        d.rounded_rectangle([SCALE, SCALE, 41 * SCALE - 1, 17 * SCALE - 1], radius=3 * SCALE, fill=back + (255,),
                            outline=(90, 60, 30, 255) if i != 2 else (110, 110, 110, 255), width=SCALE)
        # the feed sign: a dot and two arcs
        d.ellipse([4 * SCALE, 10 * SCALE, 7 * SCALE, 13 * SCALE], fill=fore + (255,))
        d.arc([-1 * SCALE, 5 * SCALE, 11 * SCALE, 17 * SCALE], 270, 360, fill=fore + (255,), width=int(1.6 * SCALE))
        d.arc([-5 * SCALE, 1 * SCALE, 15 * SCALE, 21 * SCALE], 270, 360, fill=fore + (255,), width=int(1.6 * SCALE))
        # "NEWS" in block letters
        x = 17
        for letter in 'NEWS':
            strokes = {'N': [(0, 0, 0, 7), (0, 0, 4, 7), (4, 0, 4, 7)],
                       'E': [(0, 0, 0, 7), (0, 0, 4, 0), (0, 3.5, 3, 3.5), (0, 7, 4, 7)],
                       'W': [(0, 0, 1, 7), (1, 7, 2, 3), (2, 3, 3, 7), (3, 7, 4, 0)],
                       'S': [(4, 0, 0, 0), (0, 0, 0, 3.5), (0, 3.5, 4, 3.5), (4, 3.5, 4, 7), (4, 7, 0, 7)]}[letter]
            for x0, y0, x1, y1 in strokes:
                d.line([(x + x0) * SCALE, (5 + y0) * SCALE, (x + x1) * SCALE, (5 + y1) * SCALE],
                       fill=fore + (255,), width=int(1.4 * SCALE))
            x += 6
        out.alpha_composite(im.resize((42, 18), Image.LANCZOS), (42 * i, 0))
    out.save(os.path.join(HERE, 'png/RSS_TOOLBAR_RGBA.png'))


def new_badge():
    im = Image.new('RGBA', (34 * SCALE, 14 * SCALE))
    d = ImageDraw.Draw(im)
    d.rounded_rectangle([0, 0, 34 * SCALE - 1, 14 * SCALE - 1], radius=4 * SCALE, fill=(220, 40, 30, 255))
    x = 7
    for letter in 'NEW':
        strokes = {'N': [(0, 0, 0, 7), (0, 0, 4, 7), (4, 0, 4, 7)],
                   'E': [(0, 0, 0, 7), (0, 0, 4, 0), (0, 3.5, 3, 3.5), (0, 7, 4, 7)],
                   'W': [(0, 0, 1, 7), (1, 7, 2, 3), (2, 3, 3, 7), (3, 7, 4, 0)]}[letter]
        for x0, y0, x1, y1 in strokes:
            d.line([(x + x0) * SCALE, (3.5 + y0) * SCALE, (x + x1) * SCALE, (3.5 + y1) * SCALE],
                   fill=(255, 255, 255, 255), width=int(1.5 * SCALE))
        x += 7
    im.resize((34, 14), Image.LANCZOS).save(os.path.join(HERE, 'png/NEW.png'))


if __name__ == '__main__':
    new_badge()
    main_toolbar()
    news_button()

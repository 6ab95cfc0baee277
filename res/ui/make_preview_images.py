#!/usr/bin/env python3
"""Draws the pictures of the 1:1 preview bar (caret, half-size badge, its three buttons) and
writes them as PNG files under png/ beside this script. The PNG files are committed; the build
compiles them into the drawing tools' resource file."""

from make_ui_images import Canvas, rgb, WHITE, BLACK

BLUE = rgb(60, 90, 150)
FACE = rgb(236, 240, 248)
EDGE = rgb(150, 180, 210)


def caret():
    c = Canvas(65, 65)
    c.ring(32.5, 32.5, 30, 2.5, rgb(255, 255, 255, 200))
    c.ring(32.5, 32.5, 28.5, 1.2, rgb(220, 40, 40, 220))
    for a, b in ((2, 22), (43, 63)):
        c.rect(a, 31, b - a, 3, rgb(255, 255, 255, 200))
        c.rect(31, a, 3, b - a, rgb(255, 255, 255, 200))
        c.rect(a, 32, b - a, 1, rgb(220, 40, 40, 230))
        c.rect(32, a, 1, b - a, rgb(220, 40, 40, 230))
    c.save('png/PREVIEWCARET.png')


# A 3 x 5 pixel font for the badge.
GLYPHS = {
    '5': ['111', '100', '111', '001', '111'],
    '0': ['111', '101', '101', '101', '111'],
    '%': ['101', '001', '010', '100', '101'],
}


def badge():
    c = Canvas(28, 14)
    c.rect(0, 0, 28, 14, rgb(255, 255, 255, 220))
    c.frame(0, 0, 28, 14, EDGE)
    x = 4
    for ch in '50%':
        for j, row in enumerate(GLYPHS[ch]):
            for i, bit in enumerate(row):
                if bit == '1':
                    c.rect(x + 2 * i, 2 + 2 * j, 2, 2, BLUE)
        x += 8
    c.save('png/50PERCENTS.png')


def button(c, x):
    c.vgradient(x + 1, 1, 25, 18, rgb(255, 255, 255), FACE)
    c.frame(x, 0, 27, 20, EDGE)


def change_back():
    c = Canvas(27, 20)
    button(c, 0)
    c.rect(8, 5, 6, 10, BLACK)
    c.rect(14, 5, 6, 10, WHITE)
    c.frame(8, 5, 12, 10, BLUE)
    c.save('png/PREVIEWCHANGEBACK.png')


def test_cursor():
    c = Canvas(27, 20)
    button(c, 0)
    pts = [(10, 3), (10, 16), (13, 13), (15.5, 18), (17.5, 17), (15, 12), (19, 12)]
    c.polygon(pts, BLACK)
    inner = [(11, 5.5), (11, 13.5), (13.3, 11.3), (15.8, 16.2), (16.3, 16), (13.8, 11), (16.8, 11)]
    c.polygon(inner, WHITE)
    c.save('png/PREVIEWTESTCURSOR.png')


def play_pause():
    c = Canvas(54, 20)
    button(c, 0)
    c.polygon([(10, 5), (10, 15), (18, 10)], BLUE)
    button(c, 27)
    c.rect(36, 5, 3, 10, BLUE)
    c.rect(42, 5, 3, 10, BLUE)
    c.save('png/PREVIEWPLAYPAUSE.png')


def main():
    caret()
    badge()
    change_back()
    test_cursor()
    play_pause()


if __name__ == '__main__':
    main()

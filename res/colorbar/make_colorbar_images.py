#!/usr/bin/env python3
"""Draws the colour bar's pictures: png/COLORTOOLS.png, eight 16 x 15 toolbar pictures side by side
(load, save, new swatch, delete swatch, HSB/RGB sliders, colour menu, copy as HTML, palette
gradient), and png/swatches.png, the picture of the swatch dialogs. Needs Pillow; the PNG files
are committed and compiled into the tools' resource file."""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
DARK = (60, 64, 80, 255)
WHITE = (255, 255, 255, 255)


def folder(d, x):
    d.polygon([(x + 1, 4), (x + 6, 4), (x + 7, 5), (x + 14, 5), (x + 14, 13), (x + 1, 13)], fill=(240, 200, 90, 255),
              outline=DARK)
    d.line([(x + 1, 7), (x + 14, 7)], fill=DARK)


def disk(d, x):
    d.rectangle([x + 1, 1, x + 14, 14], fill=(70, 110, 190, 255), outline=DARK)
    d.rectangle([x + 4, 2, x + 11, 6], fill=WHITE)
    d.rectangle([x + 4, 9, x + 11, 14], fill=(200, 200, 210, 255))


def swatch(d, x, color):
    d.rectangle([x + 1, 2, x + 10, 11], fill=color, outline=DARK)


def plus(d, x):
    swatch(d, x, (80, 160, 230, 255))
    d.rectangle([x + 11, 8, x + 13, 14], fill=(30, 140, 40, 255))
    d.rectangle([x + 9, 10, x + 15, 12], fill=(30, 140, 40, 255))


def cross(d, x):
    swatch(d, x, (230, 120, 80, 255))
    d.line([(x + 9, 8), (x + 15, 14)], fill=(200, 20, 20, 255), width=2)
    d.line([(x + 15, 8), (x + 9, 14)], fill=(200, 20, 20, 255), width=2)


def sliders(d, x):
    for i, c in enumerate([(220, 40, 40, 255), (40, 170, 40, 255), (40, 70, 220, 255)]):
        y = 2 + 5 * i
        d.line([(x + 1, y + 1), (x + 14, y + 1)], fill=c, width=2)
        d.rectangle([x + 3 + 4 * i, y - 1, x + 5 + 4 * i, y + 3], fill=WHITE, outline=DARK)


def menu(d, x):
    for i, c in enumerate([(220, 40, 40, 255), (240, 200, 40, 255), (40, 70, 220, 255)]):
        d.rectangle([x + 1 + 5 * i, 1, x + 4 + 5 * i, 4], fill=c, outline=DARK)
    d.polygon([(x + 4, 8), (x + 12, 8), (x + 8, 12)], fill=DARK)


def copy(d, x):
    d.rectangle([x + 1, 1, x + 9, 11], fill=WHITE, outline=DARK)
    d.rectangle([x + 6, 4, x + 14, 14], fill=WHITE, outline=DARK)
    d.text((x + 7, 4), "#", fill=DARK)


def gradient(d, x):
    for i in range(14):
        v = 40 + i * 15
        d.line([(x + 1 + i, 3), (x + 1 + i, 12)], fill=(v, 255 - v, 120, 255))
    d.rectangle([x + 1, 3, x + 14, 12], outline=DARK)


def main():
    strip = Image.new("RGBA", (8 * 16, 15), (0, 0, 0, 0))
    d = ImageDraw.Draw(strip)
    for i, draw in enumerate([folder, disk, plus, cross, sliders, menu, copy, gradient]):
        draw(d, 16 * i)
    os.makedirs(os.path.join(HERE, "png"), exist_ok=True)
    strip.save(os.path.join(HERE, "png", "COLORTOOLS.png"))

    pic = Image.new("RGBA", (48, 48), (0, 0, 0, 0))
    d = ImageDraw.Draw(pic)
    colors = [(230, 60, 60), (240, 190, 40), (60, 170, 70), (50, 110, 220), (150, 70, 200), (40, 40, 40),
              (250, 250, 250), (130, 130, 130), (240, 120, 40)]
    for i, c in enumerate(colors):
        x, y = 3 + 15 * (i % 3), 3 + 15 * (i // 3)
        d.rectangle([x, y, x + 12, y + 12], fill=c + (255,), outline=DARK)
    pic.save(os.path.join(HERE, "png", "swatches.png"))


if __name__ == "__main__":
    main()

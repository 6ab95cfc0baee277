#!/usr/bin/env python3
"""Draws png/LAYER_ICONS.png, the icons of the image-object layer rows: four 18 x 18 icons side
by side (an empty box, a brush, a chain link, an eye), drawn at four times the size and reduced."""
from pathlib import Path

from PIL import Image, ImageDraw

K = 4
S = 18 * K
image = Image.new('RGBA', (4 * S, S), (0, 0, 0, 0))
draw = ImageDraw.Draw(image)
GREY = (120, 124, 130, 255)
DARK = (40, 44, 52, 255)

for i in range(4):
    x = i * S
    draw.rectangle([x + 1 * K, 1 * K, x + 17 * K - 1, 17 * K - 1], outline=GREY, width=K)

# Brush: a handle and a tip.
x = S
draw.line([(x + 13 * K, 4 * K), (x + 7 * K, 10 * K)], fill=(150, 90, 40, 255), width=2 * K)
draw.polygon([(x + 5 * K, 10 * K), (x + 8 * K, 13 * K), (x + 4 * K, 15 * K)], fill=DARK)

# Chain link: two rings crossing.
x = 2 * S
draw.ellipse([x + 3 * K, 6 * K, x + 10 * K, 12 * K], outline=DARK, width=K)
draw.ellipse([x + 8 * K, 6 * K, x + 15 * K, 12 * K], outline=DARK, width=K)

# Eye: the lids and the pupil.
x = 3 * S
draw.ellipse([x + 3 * K, 6 * K, x + 15 * K, 12 * K], outline=DARK, width=K)
draw.ellipse([x + 7 * K, 7 * K, x + 11 * K, 11 * K], fill=(30, 90, 170, 255))

image = image.resize((72, 18), Image.LANCZOS)
image.save(Path(__file__).with_name('png') / 'LAYER_ICONS.png')

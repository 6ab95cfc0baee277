#!/usr/bin/env python3
"""Draws png/arrow-ok.png, the stage mark of the package compilation dialog (two 16 x 16 frames
side by side, a blue arrow for the stage running and a green check mark for the stage done), and
png/COMPILEEXE.png, the header logo of the compilation pages."""
from pathlib import Path

from PIL import Image, ImageDraw

SCALE = 4  # drawn large, then reduced for smooth edges
S = 16 * SCALE
image = Image.new('RGBA', (2 * S, S), (0, 0, 0, 0))
draw = ImageDraw.Draw(image)

# Frame 0: an arrow pointing right.
arrow = [(2, 6), (8, 6), (8, 2), (14, 8), (8, 14), (8, 10), (2, 10)]
draw.polygon([(x * SCALE, y * SCALE) for x, y in arrow], fill=(40, 100, 210, 255), outline=(20, 50, 120, 255))

# Frame 1: a check mark.
check = [(2, 8), (6, 12), (14, 3)]
draw.line([(S + x * SCALE, y * SCALE) for x, y in check], fill=(30, 150, 50, 255), width=3 * SCALE, joint='curve')

image = image.resize((32, 16), Image.LANCZOS)
out = Path(__file__).with_name('png') / 'arrow-ok.png'
out.parent.mkdir(exist_ok=True)
image.save(out)

# COMPILEEXE, the header logo of the compilation pages: three pointers travelling into a package.
W, H = 136, 40
logo = Image.new('RGBA', (W * SCALE, H * SCALE), (0, 0, 0, 0))
draw = ImageDraw.Draw(logo)


def pointer(x0, y0, size, alpha):
    shape = [(0, 0), (0, 16), (4, 12), (7, 19), (10, 18), (7, 11), (12, 11)]
    draw.polygon([((x0 + x * size / 19) * SCALE, (y0 + y * size / 19) * SCALE) for x, y in shape],
                 fill=(30, 30, 30, alpha), outline=(255, 255, 255, alpha))


for i, (x, alpha) in enumerate([(6, 90), (30, 150), (54, 230)]):
    pointer(x, 10 - i, 20 + 2 * i, alpha)
# The path of the pointers.
draw.line([(12 * SCALE, 34 * SCALE), (60 * SCALE, 34 * SCALE), (84 * SCALE, 24 * SCALE)],
          fill=(40, 100, 210, 255), width=2 * SCALE, joint='curve')
draw.polygon([(84 * SCALE, 19 * SCALE), (90 * SCALE, 22 * SCALE), (85 * SCALE, 28 * SCALE)], fill=(40, 100, 210, 255))
# The package: a box seen from the front, its lid open.
box = [(94, 16), (128, 16), (128, 38), (94, 38)]
draw.polygon([(x * SCALE, y * SCALE) for x, y in box], fill=(214, 170, 100, 255), outline=(120, 80, 30, 255))
draw.polygon([(x * SCALE, y * SCALE) for x, y in [(94, 16), (104, 6), (120, 6), (128, 16)]],
             fill=(236, 200, 140, 255), outline=(120, 80, 30, 255))
draw.rectangle([(104 * SCALE, 24 * SCALE), (118 * SCALE, 30 * SCALE)], fill=(255, 255, 255, 255),
               outline=(120, 80, 30, 255))
logo = logo.resize((W, H), Image.LANCZOS)
logo.save(out.parent / 'COMPILEEXE.png')

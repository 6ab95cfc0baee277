#!/usr/bin/env python3
"""Draws png/ICONOVERLAYSMALL.png, the badges of the cursor lists: three 11 x 11 badges side by
side (a plain mark, the animated-cursor badge with its play triangle, a link mark)."""
from pathlib import Path

from PIL import Image, ImageDraw

SCALE = 4
S = 11 * SCALE
image = Image.new('RGBA', (3 * S, S), (0, 0, 0, 0))
draw = ImageDraw.Draw(image)
for i, colour in enumerate([(90, 90, 90, 255), (40, 110, 210, 255), (30, 150, 60, 255)]):
    x = i * S
    draw.ellipse([x + 2, 2, x + S - 3, S - 3], fill=colour, outline=(255, 255, 255, 255), width=SCALE)
    if i == 1:
        draw.polygon([(x + 4 * SCALE, 3 * SCALE), (x + 4 * SCALE, 8 * SCALE), (x + 8 * SCALE, 5.5 * SCALE)],
                     fill=(255, 255, 255, 255))
    elif i == 2:
        draw.line([(x + 3 * SCALE, 5.5 * SCALE), (x + 8 * SCALE, 5.5 * SCALE)], fill=(255, 255, 255, 255), width=SCALE)
image = image.resize((33, 11), Image.LANCZOS)
out = Path(__file__).with_name('png') / 'ICONOVERLAYSMALL.png'
out.parent.mkdir(exist_ok=True)
image.save(out)

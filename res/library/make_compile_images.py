#!/usr/bin/env python3
"""Draws png/arrow-ok.png, the stage mark of the package compilation dialog: two 16 x 16 frames
side by side, a blue arrow (the stage running) and a green check mark (the stage done)."""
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

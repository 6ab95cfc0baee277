#!/usr/bin/env python3
"""Draws the pictures of the librarian's Deleted Items dialogs (the trash can) with the
toolkit's image code, and writes them as PNG files beside it:
    python3 res/ui/make_librarian_images.py
"""
from make_ui_images import WHITE, picture, rgb


def p_trash(c, s):
    body, dark, light = rgb(120, 130, 145), rgb(70, 78, 90), rgb(185, 192, 202)
    c.rect(16, 4, 16, 4, dark)                                     # handle
    c.rect(8, 8, 32, 5, dark)                                      # lid
    c.rect(9, 9, 30, 3, light)
    c.polygon([(11, 14), (37, 14), (34, 44), (14, 44)], body)      # can
    for x in (17, 23, 29):                                         # ribs
        c.rect(x, 17, 2, 24, light)
    c.rect(14, 43, 20, 1, dark)
    c.disc(37, 38, 7, rgb(0, 110, 200))                            # the way back
    c.polygon([(33, 38), (37, 34), (37, 42)], WHITE)
    c.rect(37, 37, 4, 2, WHITE)


if __name__ == '__main__':
    picture('trash', p_trash)

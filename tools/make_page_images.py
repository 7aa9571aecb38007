#!/usr/bin/env python3
"""Writes the pictures of the property pages, the About box and the picker into resources/pages/:
the logo, the tree images of the menu page, the style-button icons and the hand cursor. Run it again
after changing a drawing here; the files it writes are kept in the repository."""
import math
import os
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "pages")


def bmp24(width, height, pixel):
    """A bottom-up 24-bit BMP file; pixel(x, y) gives (r, g, b) with y from the top."""
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0, 14 + len(header)) + header + data


def icon32(size, pixel, hotspot=None):
    """An ICO (or, with a hotspot, CUR) file of one 32-bit image; pixel(x, y) gives (r, g, b, a)."""
    xor = bytearray()
    mask = bytearray()
    mask_row = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):
        line = bytearray(mask_row)
        for x in range(size):
            r, g, b, a = pixel(x, y)
            xor += bytes((b, g, r, a))
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    kind = 2 if hotspot else 1
    planes, bits = (hotspot if hotspot else (1, 32))
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, planes, bits, len(image), 22)
    return struct.pack("<HHH", 0, kind, 1) + entry + image


# A 5 by 7 pixel font for the words on the logo, a string of five columns a row.
GLYPHS = {
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    "o": ["00000", "00000", "01110", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "k": ["10000", "10000", "10010", "10100", "11000", "10100", "10010"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "v": ["00000", "00000", "10001", "10001", "10001", "01010", "00100"],
    " ": ["00000"] * 7,
}


def text_pixel(text, left, top, scale, x, y):
    """Whether (x, y) is a set pixel of `text` drawn from (left, top) at the scale."""
    if y < top or y >= top + 7 * scale or x < left:
        return False
    column, offset = divmod((x - left) // scale, 6)
    if column >= len(text) or offset == 5:
        return False
    return GLYPHS[text[column]][(y - top) // scale][offset] == "1"


BLUE = (16, 40, 110)
TEAL = (0, 150, 160)
WHITE = (255, 255, 255)


def logo(x, y):
    # 375 x 185: a white field under a deep blue band that lightens towards the right, with the product
    # name; a teal rule under the band and along the bottom; a lens of rings at the right. Magenta is the
    # transparent colour and is not used.
    if text_pixel("RkTavo", 12, 4, 3, x, y):
        return WHITE
    if y < 29:
        t = x / 374.0
        return (int(16 + 40 * t), int(40 + 70 * t), int(110 + 90 * t))
    if y < 32:
        return TEAL
    d = math.hypot(x - 338, y - 150)
    for radius, colour in ((7, BLUE), (13, WHITE), (22, TEAL), (28, WHITE), (34, BLUE)):
        if d <= radius:
            return colour
    if y > 180:
        return TEAL
    return WHITE


def tree_images(x, y):
    # Four 14 x 14 images: an empty black box, a black box with a cross, the same two in red.
    index, x = divmod(x, 14)
    colour = (0, 0, 0) if index < 2 else (204, 0, 0)
    white = (255, 255, 255)
    if 2 <= x <= 11 and 2 <= y <= 11:
        if x in (2, 11) or y in (2, 11):
            return colour
        if index % 2 == 1 and 4 <= x <= 9 and (x - 4 == y - 4 or x - 4 == 9 - y):
            return colour
    return white


def style_icon(importing):
    def pixel(x, y):
        clear = (0, 0, 0, 0)
        paper = (255, 255, 255, 255)
        edge = (64, 64, 64, 255)
        arrow = (0, 120, 200, 255)
        # A sheet of paper at the right, an arrow at the left that points into it or out of it.
        if 7 <= x <= 14 and 1 <= y <= 14:
            if x in (7, 14) or y in (1, 14):
                return edge
            if y in (4, 7, 10) and 9 <= x <= 12:
                return (128, 128, 128, 255)
            return paper
        if 7 <= y <= 8 and 1 <= x <= 8:
            return arrow
        if importing:
            if abs(y - 7.5) <= 8 - x and 5 <= x <= 8:
                return arrow
        else:
            if abs(y - 7.5) <= x and 0 <= x <= 3:
                return arrow
        return clear
    return pixel


HAND = [
    "     XX         ",
    "    X..X        ",
    "    X..X        ",
    "    X..X        ",
    "    X..XXX      ",
    "    X..X..XXX   ",
    " XX X..X..X..XX ",
    "X..XX........X.X",
    "X...X..........X",
    " X.............X",
    "  X............X",
    "  X...........X ",
    "   X..........X ",
    "    X........X  ",
    "     X.......X  ",
    "     XXXXXXXXX  ",
]


def hand(x, y):
    if y < 16 and x < 16:
        c = HAND[y][x]
        if c == "X":
            return (0, 0, 0, 255)
        if c == ".":
            return (255, 255, 255, 255)
    return (0, 0, 0, 0)


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {
        "logo.bmp": bmp24(375, 185, logo),
        "menu_tree.bmp": bmp24(56, 14, tree_images),
        "export_style.ico": icon32(16, style_icon(False)),
        "import_style.ico": icon32(16, style_icon(True)),
        "hand.cur": icon32(32, hand, hotspot=(5, 0)),
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())

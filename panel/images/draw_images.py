#!/usr/bin/env python3
"""Draws the console's two bitmaps as 16-colour BMP files beside this script:

stop.bmp  36 x 18, the stop glyph: a prohibition sign for the enabled button and the same sign
          in grey and white for the disabled one, on olive (128,128,0), the transparent colour.
icon.bmp  32 x 32, the application icon: a group of office towers against the sky.
icon.ico  the same icon as a Windows icon file, for the Windows program's resources.

The files are kept in the tree and compiled into the program; run this only to redraw them.
"""
import math
import os
import struct

# The standard 16-colour palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, TEAL, SILVER, GREY, RED, YELLOW, WHITE = 0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 15


def write_bmp(path, pixels):
    height, width = len(pixels), len(pixels[0])
    row_bytes = ((width + 1) // 2 + 3) // 4 * 4
    rows = b""
    for row in reversed(pixels):  # BMP rows go bottom-up
        packed = bytearray()
        for x in range(0, width, 2):
            high = row[x]
            low = row[x + 1] if x + 1 < width else 0
            packed.append((high << 4) | low)
        rows += bytes(packed) + b"\0" * (row_bytes - len(packed))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(rows), 3780, 3780, 16, 16)
    with open(path, "wb") as file:
        file.write(header + info + palette + rows)


def prohibition_sign(side=18):
    """The set of pixels of the sign: a ring and a bar from upper left to lower right."""
    centre = (side - 1) / 2
    inside = set()
    for y in range(side):
        for x in range(side):
            dx, dy = x - centre, y - centre
            r = math.hypot(dx, dy)
            ring = 5.2 <= r <= 8.6
            bar = r < 5.6 and abs(dx - dy) <= 2.0
            if ring or bar:
                inside.add((x, y))
    return inside


def stop_glyph():
    side = 18
    sign = prohibition_sign(side)
    enabled = [[OLIVE] * side for _ in range(side)]
    disabled = [[OLIVE] * side for _ in range(side)]
    for y in range(side):
        for x in range(side):
            if (x, y) in sign:
                # Dark red, lit red where the edge faces the upper left.
                enabled[y][x] = RED if (x - 1, y - 1) not in sign else MAROON
                disabled[y][x] = GREY
            else:
                if (x - 1, y - 1) in sign:
                    enabled[y][x] = GREY  # the shading on the side away from the light
                    disabled[y][x] = WHITE  # the embossed edge of a disabled glyph
    return [enabled[y] + disabled[y] for y in range(side)]


def office_towers():
    side = 32
    image = [[TEAL] * side for _ in range(side)]
    for y in range(28, side):
        image[y] = [GREEN] * side
    # (left, top, width): three towers, the tallest in the middle, the nearest drawn last.
    towers = [(2, 10, 9), (20, 6, 10), (9, 2, 12)]
    for left, top, width in towers:
        for y in range(top, 29):
            for x in range(left, left + width):
                edge = x in (left, left + width - 1) or y == top
                image[y][x] = BLACK if edge else (GREY if x >= left + width - 3 else SILVER)
        lit = 0
        for y in range(top + 2, 27, 3):
            for x in range(left + 2, left + width - 2, 3):
                lit += 1
                image[y][x] = YELLOW if lit % 3 == 0 else NAVY
                image[y][x + 1 if x + 1 < left + width - 1 else x] = image[y][x]
    return image


def write_ico(path, bmp_path):
    """An icon file holding the BMP's picture, opaque: the bitmap without its file header, its
    height doubled as icons count the mask, and an all-clear mask of one bit a pixel after it."""
    with open(bmp_path, "rb") as f:
        dib = bytearray(f.read()[14:])
    width, height = struct.unpack_from("<ii", dib, 4)
    struct.pack_into("<i", dib, 8, 2 * height)
    mask_row = (width + 31) // 32 * 4
    dib += bytes(mask_row * height)
    struct.pack_into("<I", dib, 20, len(dib) - 40 - 16 * 4)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(dib), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + dib)


here = os.path.dirname(os.path.abspath(__file__))
write_bmp(os.path.join(here, "stop.bmp"), stop_glyph())
write_bmp(os.path.join(here, "icon.bmp"), office_towers())
write_ico(os.path.join(here, "icon.ico"), os.path.join(here, "icon.bmp"))

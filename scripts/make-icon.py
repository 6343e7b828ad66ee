#!/usr/bin/env python3
"""Draws the program's icon, app/vrnl.ico: 32 x 32 pixels in the 16 standard colours.

A sheet of paper whose lines come in pairs, each pair a red "#" comment over the
plain line. Run it again after changing the picture below.
"""
import struct
from pathlib import Path

# The 16-colour VGA palette, as (B, G, R, 0).
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128), (128, 128, 0),
    (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255), (255, 0, 0),
    (255, 0, 255), (255, 255, 0), (255, 255, 255),
]  # RGB
BLACK, NAVY, LIGHTGREY, RED, WHITE = 0, 1, 7, 12, 15

W = H = 32
pixels = [[None] * W for _ in range(H)]  # None: transparent

def rect(x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            pixels[y][x] = colour

# The sheet, with a folded corner.
rect(5, 1, 26, 30, WHITE)
for x in range(5, 27):
    pixels[1][x] = pixels[30][x] = BLACK
for y in range(1, 31):
    pixels[y][5] = pixels[y][26] = BLACK
for i in range(6):
    for j in range(i + 1):
        pixels[1 + j][26 - 5 + i] = None if j < i else BLACK
    pixels[1 + i][21] = BLACK
    pixels[6][21 + i] = BLACK
for y in range(2, 6):
    for x in range(22, 26):
        if pixels[y][x] is None and x - 21 <= y - 1:
            pixels[y][x] = LIGHTGREY

# Pairs of lines: a red "#" and its copy, then the plain line in navy.
def hash_mark(x, y):
    for d in range(5):
        pixels[y + d][x + 1] = pixels[y + d][x + 3] = RED
        pixels[y + 1][x + d] = pixels[y + 3][x + d] = RED

for row, length in ((9, 15), (17, 12), (25, 14)):
    hash_mark(7, row - 3)
    rect(13, row - 1, 8 + length, row - 1, RED)
    rect(7, row + 2, 7 + length, row + 2, NAVY)

# ICO: one image, BITMAPINFOHEADER of twice the height (colour rows, then the mask).
def bgr(c):
    r, g, b = PALETTE[c]
    return bytes((b, g, r, 0))

xor = bytearray()
for y in reversed(range(H)):
    row = [pixels[y][x] if pixels[y][x] is not None else 0 for x in range(W)]
    for x in range(0, W, 2):
        xor.append((row[x] << 4) | row[x + 1])
mask = bytearray()
for y in reversed(range(H)):
    bits = 0
    for x in range(W):
        bits = (bits << 1) | (1 if pixels[y][x] is None else 0)
    mask += struct.pack(">I", bits)

header = struct.pack("<IiiHHIIiiII", 40, W, H * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
image = header + b"".join(bgr(i) for i in range(16)) + bytes(xor) + bytes(mask)
ico = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", W, H, 16, 0, 1, 4, len(image), 22) + image
Path(__file__).resolve().parent.parent.joinpath("app", "vrnl.ico").write_bytes(ico)

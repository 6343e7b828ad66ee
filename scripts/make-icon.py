#!/usr/bin/env python3
"""Draws the program's icon, app/vrnl.ico, at every size Windows asks for at the
display scales it has: 16, 20, 24, 32, 40, 48, 64 and 256 pixels.

A sheet of paper whose lines come in pairs, each pair a red "#" comment over the
plain line. The picture is drawn in a 32-unit square and rendered at each size with
16 samples a pixel, so that every size is sharp and smooth. Run it again after
changing the picture below.
"""
import struct
import zlib
from pathlib import Path

SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (192, 192, 192)
RED = (255, 0, 0)
NAVY = (0, 0, 128)


def shapes():
    """The picture, as filled rectangles and triangles in the 32-unit square, drawn in
    order (a later one covers an earlier one)."""
    out = []

    def rect(x0, y0, x1, y1, colour):
        out.append(("rect", (x0, y0, x1, y1), colour))

    def tri(points, colour):
        out.append(("tri", points, colour))

    # The sheet with its outline, and the folded corner at the top right.
    rect(5, 1, 27, 31, BLACK)
    rect(6, 2, 26, 30, WHITE)
    tri(((21, 1), (27.01, 1), (27.01, 7)), None)  # the corner cut away
    tri(((21, 1), (21, 7), (27, 7)), BLACK)
    tri(((22, 3.4), (22, 6), (24.6, 6)), GREY)
    # Pairs of lines: a red "#" and its copy, then the plain line in navy.
    for row, length in ((9, 15), (17, 12), (25, 14)):
        x, y = 7, row - 3
        rect(x + 1, y, x + 2, y + 5, RED)
        rect(x + 3, y, x + 4, y + 5, RED)
        rect(x, y + 1, x + 5, y + 2, RED)
        rect(x, y + 3, x + 5, y + 4, RED)
        rect(13, row - 1, 9 + length, row, RED)
        rect(7, row + 2, 8 + length, row + 3, NAVY)
    return out


def inside(shape, x, y):
    kind, geometry, _ = shape
    if kind == "rect":
        x0, y0, x1, y1 = geometry
        return x0 <= x < x1 and y0 <= y < y1
    (ax, ay), (bx, by), (cx, cy) = geometry
    d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
    d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
    d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def render(size, picture):
    """Rows of (r, g, b, a), top row first."""
    samples = 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * 32 / size
                    y = (py + (sy + 0.5) / samples) * 32 / size
                    colour = None
                    for shape in picture:
                        if inside(shape, x, y):
                            colour = shape[2]
                    if colour is not None:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        a += 1
            n = samples * samples
            row.append((round(r / a) if a else 0, round(g / a) if a else 0, round(b / a) if a else 0,
                        round(255 * a / n)))
        rows.append(row)
    return rows


def bmp_image(size, rows):
    """A 32-bit image with its alpha, as icons of Windows XP and later hold it."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def png_image(size, rows):
    """The 256-pixel image as PNG, as Windows Vista and later take it."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    picture = shapes()
    images = []
    for size in SIZES:
        rows = render(size, picture)
        images.append((size, png_image(size, rows) if size >= 256 else bmp_image(size, rows)))
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    data = b""
    for size, image in images:
        side = size if size < 256 else 0
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    Path(__file__).resolve().parent.parent.joinpath("app", "vrnl.ico").write_bytes(directory + data)


if __name__ == "__main__":
    main()

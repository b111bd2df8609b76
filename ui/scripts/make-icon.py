#!/usr/bin/env python3
"""Draws the Brivantor logo (a blue-to-purple shield with a white spark) as public/icon.png.

Plain standard library so it runs anywhere: shapes are sampled 4x4 per pixel for smooth edges.
Run again only when the artwork changes; the PNG itself is committed.
"""
import os
import struct
import zlib

SIZE = 256
SAMPLES = 4
BLUE = (59, 130, 246)
PURPLE = (168, 85, 247)


def inside_shield(x, y):
    # Flat top with rounded shoulders, straight sides, then two curves meeting in a point.
    left, right, top, mid, bottom = 40.0, 216.0, 28.0, 132.0, 232.0
    cx = (left + right) / 2
    if y < top or y > bottom or x < left or x > right:
        return False
    r = 24.0
    if y < top + r:
        # rounded shoulders
        for corner_x in (left + r, right - r):
            if abs(x - corner_x) > 0 and (x - corner_x) * (cx - corner_x) < 0:
                if (x - corner_x) ** 2 + (y - (top + r)) ** 2 > r * r:
                    return False
    if y <= mid:
        return True
    # lower half narrows quadratically towards the tip
    t = (y - mid) / (bottom - mid)
    half = (right - left) / 2 * (1 - t * t)
    return abs(x - cx) <= half


def inside_bolt(x, y):
    # a lightning bolt made of two triangles
    tri1 = ((146, 62), (92, 142), (134, 142))
    tri2 = ((122, 122), (164, 122), (110, 202))
    return in_triangle(x, y, tri1) or in_triangle(x, y, tri2)


def in_triangle(x, y, tri):
    (x1, y1), (x2, y2), (x3, y3) = tri

    def side(ax, ay, bx, by):
        return (x - bx) * (ay - by) - (ax - bx) * (y - by)

    d1, d2, d3 = side(x1, y1, x2, y2), side(x2, y2, x3, y3), side(x3, y3, x1, y1)
    has_neg = d1 < 0 or d2 < 0 or d3 < 0
    has_pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (has_neg and has_pos)


def pixel(px, py):
    shield = bolt = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if inside_shield(x, y):
                shield += 1
                if inside_bolt(x, y):
                    bolt += 1
    total = SAMPLES * SAMPLES
    if shield == 0:
        return (0, 0, 0, 0)
    t = (px + py) / (2 * SIZE)
    base = [BLUE[i] + (PURPLE[i] - BLUE[i]) * t for i in range(3)]
    w = bolt / shield
    rgb = [round(base[i] * (1 - w) + 255 * w) for i in range(3)]
    return (*rgb, round(255 * shield / total))


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "public", "icon.png")
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()

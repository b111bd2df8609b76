#!/usr/bin/env python3
"""Draws the Brivantor icon (a white shield on a blue-to-purple rounded tile) as RGBA PNG files.

Run it again after changing the drawing; the PNG files are committed so the build needs no Python.
Usage: make_icons.py SIZE OUTPUT [SIZE OUTPUT ...]
"""
import struct
import sys
import zlib

SAMPLES = 4  # per axis, for smooth edges


def inside_tile(x, y):
    # Rounded square covering the unit box, corner radius 0.22.
    r = 0.22
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= x <= 1 and 0 <= y <= 1


def inside_shield(x, y):
    # Flat top with a slight dip, straight sides, then two curves meeting at the bottom point.
    left, right, top, waist, bottom = 0.26, 0.74, 0.2, 0.52, 0.84
    if y < top + 0.04 * (1 - abs(x - 0.5) / 0.24) or y > bottom:
        return False
    if y <= waist:
        return left <= x <= right
    t = (y - waist) / (bottom - waist)
    half = 0.24 * (1 - t * t)
    return abs(x - 0.5) <= half


def inside_check(x, y):
    # The tick mark inside the shield, two thick strokes.
    def near_segment(ax, ay, bx, by, width):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= width * width

    return near_segment(0.38, 0.50, 0.47, 0.60, 0.04) or near_segment(0.47, 0.60, 0.63, 0.40, 0.04)


def tile_colour(x, y):
    # Diagonal gradient from blue (top left) to purple (bottom right).
    t = (x + y) / 2
    blue, purple = (37, 99, 235), (147, 51, 234)
    return tuple(round(b + (p - b) * t) for b, p in zip(blue, purple))


def pixel(px, py, size):
    totals = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) / size
            y = (py + (sy + 0.5) / SAMPLES) / size
            if not inside_tile(x, y):
                continue
            if inside_shield(x, y) and not inside_check(x, y):
                colour = (255, 255, 255)
            else:
                colour = tile_colour(x, y)
            for i in range(3):
                totals[i] += colour[i]
            totals[3] += 1
    covered = totals[3]
    if covered == 0:
        return (0, 0, 0, 0)
    alpha = round(255 * covered / (SAMPLES * SAMPLES))
    return tuple(round(totals[i] / covered) for i in range(3)) + (alpha,)


def png(size):
    rows = b""
    for py in range(size):
        rows += b"\x00" + b"".join(bytes(pixel(px, py, size)) for px in range(size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def main(args):
    if not args or len(args) % 2:
        sys.exit(__doc__)
    for size, output in zip(args[::2], args[1::2]):
        with open(output, "wb") as f:
            f.write(png(int(size)))


if __name__ == "__main__":
    main(sys.argv[1:])

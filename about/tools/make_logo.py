#!/usr/bin/env python3
"""Draws Lensora's logo, a camera lens seen from the front, as a 50 x 50 PNG.

Usage: python3 about/tools/make_logo.py about/resources/lensora-logo.png
Standard library only; each pixel is the average of 4 x 4 samples so the
circles have smooth edges on a transparent background.
"""
import math
import struct
import sys
import zlib

SIZE = 50
SAMPLES = 4
CENTRE = SIZE / 2

BARREL = (38, 42, 50)
RIM = (150, 158, 170)
INNER_RING = (18, 20, 26)
BLADE_DARK = (44, 48, 58)
BLADE_LIGHT = (66, 72, 86)
GLASS_DEEP = (16, 54, 110)
GLASS_LIGHT = (72, 150, 220)
WHITE = (255, 255, 255)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def sample(x, y):
    """RGBA of one sample point (pixels from the top left), or None outside."""
    dx, dy = x - CENTRE, y - CENTRE
    r = math.hypot(dx, dy)
    if r > 24:
        return None
    if r > 21:
        return BARREL
    if r > 19.5:
        return RIM
    if r > 17:
        return INNER_RING
    angle = math.atan2(dy, dx)
    # A hexagonal aperture of six blades, twisted into a pinwheel.
    sector = math.pi / 3
    aperture = 8.5 / math.cos((angle % sector) - sector / 2)
    if r > aperture:
        blade = int(((angle + r * 0.09) % (2 * math.pi)) / sector)
        return BLADE_LIGHT if blade % 2 else BLADE_DARK
    colour = mix(GLASS_LIGHT, GLASS_DEEP, min(1.0, math.hypot(dx + 3, dy + 3) / 11))
    for hx, hy, hr, strength in ((-3.5, -3.5, 2.4, 0.9), (2.8, 2.6, 1.1, 0.6)):
        if math.hypot(dx - hx, dy - hy) < hr:
            colour = mix(colour, WHITE, strength)
    return colour


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter type: none
        for px in range(SIZE):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = sample(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    if c is not None:
                        covered += 1
                        total = [t + v for t, v in zip(total, c)]
            if covered:
                row += bytes(round(t / covered) for t in total)
                row.append(round(255 * covered / SAMPLES ** 2))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def main():
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
           + chunk(b"IDAT", zlib.compress(render(), 9)) + chunk(b"IEND", b""))
    with open(sys.argv[1], "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Renders the program icon: a star with the three spikes that a focusing mask makes, two
crossing spikes and the middle one between them, on a dark round field.
Writes trevasc-16.png ... trevasc-256.png (RGBA) next to this script. Standard library only."""
import math
import os
import struct
import zlib

SIZES = (16, 24, 32, 48, 256)
HERE = os.path.dirname(os.path.abspath(__file__))


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def render(n):
    ss = 4  # supersampling per axis
    c = n / 2.0
    r_field = n * 0.47
    spike = n * 0.44
    width = max(n * 0.045, 0.9)
    spikes = []
    for deg, colour in ((35, (255, 80, 60)), (-35, (255, 80, 60)), (0, (120, 190, 255))):
        a = math.radians(deg)
        dx, dy = math.cos(a) * spike, math.sin(a) * spike
        spikes.append((c - dx, c - dy, c + dx, c + dy, colour))
    rows = []
    for y in range(n):
        row = bytearray()
        for x in range(n):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    px, py = x + (sx + 0.5) / ss, y + (sy + 0.5) / ss
                    d = math.hypot(px - c, py - c)
                    if d > r_field:
                        continue
                    col = (16, 22, 40)
                    for ax, ay, bx, by, colour in spikes:
                        if seg_dist(px, py, ax, ay, bx, by) <= width / 2:
                            col = colour
                    if d <= max(n * 0.07, 1.2):
                        col = (255, 255, 230)
                    acc[0] += col[0]; acc[1] += col[1]; acc[2] += col[2]; acc[3] += 255
            k = ss * ss
            alpha = acc[3] / k
            if alpha == 0:
                row += b"\0\0\0\0"
            else:
                row += bytes((round(acc[0] * 255 / acc[3]), round(acc[1] * 255 / acc[3]),
                              round(acc[2] * 255 / acc[3]), round(alpha)))
        rows.append(bytes(row))
    return rows


def write_png(path, n, rows):
    raw = b"".join(b"\0" + r for r in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    for n in SIZES:
        write_png(os.path.join(HERE, f"trevasc-{n}.png"), n, render(n))

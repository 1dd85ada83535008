#!/usr/bin/env python3
"""Draws the program's bitmaps and icons and writes them as PNG files into artwork/.

Run it after changing a picture; the PNG files are committed, so the build never needs it.
Plain Python 3 (zlib and struct only). Shapes are signed distance functions, sampled 4 x 4 per
pixel. The 32 x 32 button bitmaps sit on pure red, which the button makes transparent, so their
outer edge is kept hard (no pixel blends into the red); the rest carry an alpha channel.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "artwork")
SS = 4
MASK_RED = (255, 0, 0)

# ---------------------------------------------------------------- signed distance functions


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(x0, y0, x1, y1, radius=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - radius

    return f


def segment(x0, y0, x1, y1, r):
    def f(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)
        t = min(max(t, 0.0), 1.0)
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - r

    return f


def polygon(points):
    def f(x, y):
        d = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = min(max(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0.0), 1.0)
            d = min(d, math.hypot(x - (ax + t * ex), y - (ay + t * ey)))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey if ey else 1e-9):
                inside = not inside
        return -d if inside else d

    return f


def arc(cx, cy, radius, a0, a1, r):
    """A stroke of half-width r along the circle from angle a0 to a1 (degrees, y down)."""

    def f(x, y):
        ang = math.degrees(math.atan2(y - cy, x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        within = lo <= ang <= hi if lo <= hi else (ang >= lo or ang <= hi)
        if within:
            return abs(math.hypot(x - cx, y - cy) - radius) - r
        ends = [(cx + radius * math.cos(math.radians(a)), cy + radius * math.sin(math.radians(a))) for a in (a0, a1)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - r

    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def rotated(f, cx, cy, degrees):
    c, s = math.cos(math.radians(-degrees)), math.sin(math.radians(-degrees))
    return lambda x, y: f(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c)


# ---------------------------------------------------------------- colours


def hexc(text):
    text = text.lstrip("#")
    return tuple(int(text[i : i + 2], 16) for i in (0, 2, 4))


def vgrad(top, bottom, y0, y1):
    top, bottom = hexc(top), hexc(bottom)

    def c(x, y):
        t = min(max((y - y0) / (y1 - y0), 0.0), 1.0)
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3))

    return c


def solid(colour):
    rgb = hexc(colour)
    return lambda x, y: rgb


# ---------------------------------------------------------------- rendering


class Layer:
    def __init__(self, sdf, fill, outline=None, width=1.0):
        self.sdf, self.fill, self.outline, self.width = sdf, fill, outline, width

    def sample(self, x, y):
        d = self.sdf(x, y)
        if d > 0:
            return None
        if self.outline is not None and d > -self.width:
            return self.outline(x, y)
        return self.fill(x, y)


def render(size, layers, k=1.0):
    """Premultiplied RGBA floats per pixel. Layers are given on a 16-pixel design grid."""
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = (px + (sx + 0.5) / SS) / k
                    y = (py + (sy + 0.5) / SS) / k
                    colour = None
                    for layer in layers:
                        c = layer.sample(x, y)
                        if c is not None:
                            colour = c
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SS * SS
            row.append([v / n for v in acc[:3]] + [acc[3] / n])
        pixels.append(row)
    return pixels


def to_rgba(pixels):
    out = []
    for row in pixels:
        line = []
        for r, g, b, a in row:
            if a <= 0:
                line.append((0, 0, 0, 0))
            else:
                line.append((round(r / a), round(g / a), round(b / a), round(a * 255)))
        out.append(line)
    return out


def on_mask(pixels):
    """Opaque picture on pure red with a hard outer edge; no drawn pixel is pure red."""
    out = []
    for row in pixels:
        line = []
        for r, g, b, a in row:
            if a < 0.5:
                line.append(MASK_RED + (255,))
            else:
                c = (round(r / a), round(g / a), round(b / a))
                if c == MASK_RED:
                    c = (254, 0, 0)
                line.append(c + (255,))
        out.append(line)
    return out


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------- the pictures (16-pixel grid)

OUTLINE = 0.9


def disc(fill_top, fill_bottom, rim):
    return Layer(circle(8, 8, 7.4), vgrad(fill_top, fill_bottom, 1, 15), solid(rim), OUTLINE)


GREEN = ("#8ee08a", "#2f9e36", "#1b5e20")
BLUE = ("#8fb6ff", "#2f62d0", "#173a80")
RED = ("#ff8a7a", "#d0352a", "#7a1810")
WHITE = solid("#ffffff")


def start_picture():
    play = polygon([(6.0, 4.3), (12.2, 8.0), (6.0, 11.7)])
    return [disc(*GREEN), Layer(play, WHITE)]


def pause_picture():
    bars = union(box(4.9, 4.5, 7.1, 11.5, 0.4), box(8.9, 4.5, 11.1, 11.5, 0.4))
    return [disc(*BLUE), Layer(bars, WHITE)]


def stop_picture():
    return [disc(*RED), Layer(box(5.0, 5.0, 11.0, 11.0, 0.6), WHITE)]


def exit_picture():
    door = box(1.5, 1.0, 9.5, 15.0, 0.5)
    opening = box(3.0, 2.5, 8.0, 15.5)
    arrow = union(box(6.0, 7.0, 11.5, 9.0), polygon([(10.5, 4.2), (15.2, 8.0), (10.5, 11.8)]))
    return [
        Layer(door, solid("#a0673a"), solid("#5a3416"), OUTLINE),
        Layer(opening, vgrad("#3b2a1e", "#5b4230", 2, 15)),
        Layer(arrow, vgrad("#8ee08a", "#2f9e36", 4, 12), solid("#1b5e20"), OUTLINE),
    ]


def update_picture():
    # A database drum with a green arrow coming down into it.
    layers = []
    for top in (9.2, 5.6, 2.0):
        body = union(box(1.0, top + 1.4, 11.0, top + 3.8), ellipse(6.0, top + 3.8, 5.0, 1.5))
        layers.append(Layer(body, vgrad("#d6e2f2", "#8aa2c4", top, top + 5), solid("#3c4f6b"), OUTLINE))
        layers.append(Layer(ellipse(6.0, top + 1.4, 5.0, 1.5), solid("#f2f6fc"), solid("#3c4f6b"), OUTLINE))
    arrow = union(box(11.0, 4.5, 14.0, 10.5), polygon([(8.6, 9.6), (16.4, 9.6), (12.5, 15.4)]))
    layers.append(Layer(arrow, vgrad("#8ee08a", "#2f9e36", 4, 15), solid("#1b5e20"), OUTLINE))
    return layers


def ellipse(cx, cy, rx, ry):
    # Not an exact distance, but close enough near the edge at these sizes.
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * min(rx, ry)


def web_picture():
    globe = circle(8, 8, 7.4)
    lines = intersect(
        union(
            ellipse_ring(8, 8, 3.4, 6.8),
            box(1, 7.5, 15, 8.5),
        ),
        circle(8, 8, 6.6),
    )
    return [
        Layer(globe, vgrad("#9fd4ff", "#2b7bd6", 1, 15), solid("#154a8a"), OUTLINE),
        Layer(lines, solid("#e6f4ff")),
    ]


def ellipse_ring(cx, cy, rx, ry):
    inner = ellipse(cx, cy, rx - 0.9, ry - 0.9)
    return subtract(ellipse(cx, cy, rx, ry), inner)


def help_picture():
    hook = arc(8, 6.0, 2.3, 180, 90, 0.95)
    stem = segment(8, 8.3, 8, 9.6, 0.95)
    dot = circle(8, 12.2, 1.1)
    return [disc(*BLUE), Layer(union(hook, stem, dot), WHITE)]


def about_picture():
    dot = circle(8, 4.6, 1.2)
    bar = union(box(7.0, 6.8, 9.0, 12.0), box(6.0, 11.0, 10.0, 12.3, 0.3), box(6.2, 6.8, 9.0, 8.0, 0.3))
    return [disc(*BLUE), Layer(union(dot, bar), WHITE)]


def settings_picture():
    def gear(x, y):
        dx, dy = x - 8, y - 8
        d = math.hypot(dx, dy)
        ang = math.atan2(dy, dx)
        # Eight teeth: the distance to the nearest tooth centre line decides the radius.
        phase = (ang * 8 / (2 * math.pi)) % 1.0
        tooth = abs(phase - 0.5) < 0.24
        outer = 7.3 if tooth else 5.5
        return d - outer

    hole = circle(8, 8, 2.2)
    return [Layer(subtract(gear, hole), vgrad("#d9dde3", "#7d8794", 1, 15), solid("#3d4550"), OUTLINE)]


def app_picture():
    tile = box(0.6, 0.6, 15.4, 15.4, 3.0)
    plane = polygon([(2.6, 8.2), (13.6, 3.0), (9.6, 13.4), (7.6, 9.6)])
    fold = polygon([(7.6, 9.6), (13.6, 3.0), (8.6, 12.0)])
    return [
        Layer(tile, vgrad("#5aa0ff", "#1f55c4", 0, 16), solid("#123a85"), OUTLINE),
        Layer(plane, solid("#ffffff")),
        Layer(fold, solid("#c9daf5")),
    ]


def add_picture():
    plus = union(box(6.0, 2.0, 10.0, 14.0, 0.6), box(2.0, 6.0, 14.0, 10.0, 0.6))
    return [Layer(plus, vgrad("#8ee08a", "#2f9e36", 2, 14), solid("#1b5e20"), OUTLINE)]


def modify_picture():
    # The pencil is drawn lying along the x axis and turned 45 degrees.
    body = box(4.5, 5.6, 15.6, 10.4, 0.3)
    tip = polygon([(4.6, 5.6), (4.6, 10.4), (-0.6, 8.0)])
    lead = polygon([(1.4, 6.9), (1.4, 9.1), (-0.6, 8.0)])
    eraser = box(13.2, 5.6, 15.6, 10.4, 0.6)
    band = box(12.0, 5.6, 13.2, 10.4)
    stripe = box(4.6, 7.5, 12.0, 8.5)
    parts = [
        Layer(union(body, tip), solid("#f6c744"), solid("#6b4a10"), OUTLINE),
        Layer(intersect(tip, circle(4.6, 8.0, 3.6)), solid("#f2d7a8")),
        Layer(lead, solid("#333333")),
        Layer(stripe, solid("#e0a82a")),
        Layer(eraser, solid("#f08aa0"), solid("#6b4a10"), OUTLINE),
        Layer(band, solid("#b8bec6"), solid("#6b4a10"), 0.5),
    ]
    return [Layer(rotated(p.sdf, 8, 8, -45), p.fill, p.outline, p.width) for p in parts]


def delete_picture():
    cross = union(segment(3.6, 3.6, 12.4, 12.4, 1.9), segment(12.4, 3.6, 3.6, 12.4, 1.9))
    return [Layer(cross, vgrad("#ff8a7a", "#d0352a", 2, 14), solid("#7a1810"), OUTLINE)]


# ---------------------------------------------------------------- output

BITMAPS_32 = {146: start_picture, 147: pause_picture, 148: stop_picture}
BITMAPS_16 = {161: add_picture, 162: modify_picture, 163: delete_picture}
ICONS = {
    149: pause_picture,
    150: start_picture,
    151: stop_picture,
    153: update_picture,
    154: web_picture,
    155: exit_picture,
    156: help_picture,
    157: settings_picture,
    164: about_picture,
}
APP_ICONS = (128, 165)


def main():
    os.makedirs(OUT, exist_ok=True)
    files = []

    def emit(name, rows):
        write_png(os.path.join(OUT, name), rows)
        files.append(name)

    for rid, picture in BITMAPS_32.items():
        emit(f"bitmap{rid}.png", on_mask(render(32, picture(), 2.0)))
    for rid, picture in BITMAPS_16.items():
        rows = to_rgba(render(16, picture()))
        assert all(px[:3] != (255, 1, 1) for row in rows for px in row)
        emit(f"bitmap{rid}.png", rows)
    for rid, picture in ICONS.items():
        emit(f"icon{rid}_16.png", to_rgba(render(16, picture())))
    for size in (16, 32, 48):
        rows = to_rgba(render(size, app_picture(), size / 16))
        for rid in APP_ICONS:
            emit(f"icon{rid}_{size}.png", rows)

    with open(os.path.join(HERE, "artwork.qrc"), "w") as f:
        f.write("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
        for name in sorted(files):
            f.write(f"    <file>artwork/{name}</file>\n")
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()

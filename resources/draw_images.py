#!/usr/bin/env python3
"""Draws the program's icons and images as PNG files next to this script.

Plain Python (zlib only): every shape is a signed distance function, and a pixel's coverage
is taken from the distance at its centre, which gives clean anti-aliased edges at small sizes.
Run it again after changing a picture; the PNGs it writes are committed with it.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Flat colours shared by the icons; every icon must read on the light and on the dark theme.
BLUE = (42, 130, 218)
DARK_BLUE = (21, 101, 192)
TEAL = (0, 137, 123)
GREEN = (67, 160, 71)
RED = (229, 57, 53)
ORANGE = (245, 124, 0)
AMBER = (255, 179, 0)
YELLOW = (255, 202, 40)
FOLDER = (255, 160, 0)
SLATE = (84, 110, 122)
INK = (55, 71, 79)
WHITE = (255, 255, 255)
PAPER = (250, 250, 250)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]  # premultiplied RGBA, 0..1

    def fill(self, sdf, colour, alpha=1.0):
        r, g, b = (c / 255.0 for c in colour)
        for y in range(self.h):
            for x in range(self.w):
                d = sdf(x + 0.5, y + 0.5)
                cov = min(1.0, max(0.0, 0.5 - d)) * alpha
                if cov <= 0.0:
                    continue
                p = self.px[y * self.w + x]
                k = 1.0 - cov
                p[0] = r * cov + p[0] * k
                p[1] = g * cov + p[1] * k
                p[2] = b * cov + p[2] * k
                p[3] = cov + p[3] * k

    def save(self, relpath):
        path = os.path.join(HERE, relpath)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                raw += bytes(int(round(min(1.0, max(0.0, v)) * 255)) for v in (r, g, b, a))

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


# --- shapes (distances in pixels, negative inside) ---------------------------------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def rrect(x0, y0, x1, y1, r=0.0):
    cx, cy, hw, hh = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def d(x, y):
        qx = abs(x - cx) - (hw - r)
        qy = abs(y - cy) - (hh - r)
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return d


def outline(shape, width):
    return lambda x, y: abs(shape(x, y) + width / 2) - width / 2


def _seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def stroke(points, width):
    segs = list(zip(points, points[1:])) or [(points[0], points[0])]

    def d(x, y):
        return min(_seg_dist(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - width / 2
    return d


def strokes(polylines, width):
    parts = [stroke(p, width) for p in polylines]
    return lambda x, y: min(p(x, y) for p in parts)


def polygon(points, grow=0.0):
    edges = list(zip(points, points[1:] + points[:1]))

    def d(x, y):
        dist = min(_seg_dist(x, y, a[0], a[1], b[0], b[1]) for a, b in edges)
        inside = False
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return (-dist if inside else dist) - grow
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def cut(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


def arc(cx, cy, rx, ry, a0, a1, n=24):
    """Points of an elliptic arc; angles in degrees, 0 at the right, growing clockwise on screen."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


# --- a small stroke font: glyphs in a box 1 high, polylines, plus their advance width ----------

GLYPHS = {
    "O": (0.72, [arc(0.36, 0.5, 0.36, 0.5, 0, 360, 40)]),
    "R": (0.62, [[(0, 1), (0, 0), (0.32, 0)] + arc(0.32, 0.25, 0.25, 0.25, -90, 90, 12) + [(0, 0.5)],
                 [(0.3, 0.5), (0.62, 1)]]),
    "L": (0.52, [[(0, 0), (0, 1), (0.52, 1)]]),
    "I": (0.0, [[(0, 0), (0, 1)]]),
    "T": (0.62, [[(0, 0), (0.62, 0)], [(0.31, 0), (0.31, 1)]]),
    "H": (0.62, [[(0, 0), (0, 1)], [(0.62, 0), (0.62, 1)], [(0, 0.5), (0.62, 0.5)]]),
    "C": (0.62, [arc(0.4, 0.5, 0.4, 0.5, -50, -310, 30)]),
    "S": (0.6, [arc(0.3, 0.25, 0.28, 0.25, -20, -270, 16) + arc(0.3, 0.75, 0.28, 0.25, -90, 160, 16)]),
    "V": (0.66, [[(0, 0), (0.33, 1), (0.66, 0)]]),
}


def text_shape(text, x, y, height, width, gap=0.34):
    lines = []
    for ch in text:
        adv, polys = GLYPHS[ch]
        for poly in polys:
            lines.append([(x + px * height, y + py * height) for px, py in poly])
        x += (adv + gap) * height
    return strokes(lines, width)


def text_width(text, height, gap=0.34):
    return sum((GLYPHS[c][0] + gap) * height for c in text) - gap * height


# --- icons, 48 x 48 -----------------------------------------------------------------------------

def icon():
    return Canvas(48, 48)


def disc_icon(colour):
    c = icon()
    c.fill(circle(24, 24, 21), colour)
    return c


def about():
    c = disc_icon(BLUE)
    c.fill(circle(24, 13.5, 3.4), WHITE)
    c.fill(rrect(20.8, 19.5, 27.2, 36.5, 1.6), WHITE)
    return c


def ask_question():
    c = disc_icon(TEAL)
    c.fill(stroke(arc(24, 18.5, 7.5, 7, 190, 360 + 40, 20) + [(24, 26.5), (24, 29)], 4.6), WHITE)
    c.fill(circle(24, 35.5, 2.9), WHITE)
    return c


def error():
    c = icon()
    c.fill(polygon([(24, 7), (43, 40), (5, 40)], grow=2.5), AMBER)
    c.fill(stroke([(24, 17), (24, 28.5)], 4.4), INK)
    c.fill(circle(24, 34.5, 2.7), INK)
    return c


def delete():
    c = disc_icon(RED)
    c.fill(strokes([[(16.5, 16.5), (31.5, 31.5)], [(31.5, 16.5), (16.5, 31.5)]], 5), WHITE)
    return c


def audio_wave():
    c = icon()
    pts = []
    for i in range(81):
        x = 4 + 40 * i / 80
        env = math.sin(math.pi * i / 80)
        pts.append((x, 24 - 16 * env * math.sin(i / 80 * 6 * math.pi) * (0.6 + 0.4 * math.cos(i / 9.0))))
    c.fill(stroke([(3, 24), (45, 24)], 1.6), SLATE)
    c.fill(stroke(pts, 3.6), GREEN)
    return c


def tick(x, y, s, width):
    return stroke([(x - 0.42 * s, y + 0.02 * s), (x - 0.12 * s, y + 0.32 * s), (x + 0.42 * s, y - 0.3 * s)], width)


def check_all():
    c = icon()
    c.fill(rrect(14, 5, 43, 34, 4), PAPER)
    c.fill(outline(rrect(14, 5, 43, 34, 4), 3.5), SLATE)
    c.fill(tick(28.5, 19.5, 17, 3.5), SLATE)
    c.fill(rrect(5, 14, 34, 43, 4), BLUE)
    c.fill(tick(19.5, 28.5, 18, 4.5), WHITE)
    return c


def checkmark():
    c = icon()
    c.fill(tick(24, 24, 36, 7.5), GREEN)
    return c


def window_frame(c):
    c.fill(rrect(3, 6, 45, 42, 4), SLATE)
    c.fill(rrect(6.5, 14, 41.5, 38.5, 1.5), PAPER)


def close_window():
    c = icon()
    window_frame(c)
    c.fill(strokes([[(18.5, 20.5), (29.5, 31.5)], [(29.5, 20.5), (18.5, 31.5)]], 4.4), RED)
    return c


def data_sheet():
    c = icon()
    c.fill(rrect(5, 6, 43, 42, 3), GREEN)
    c.fill(rrect(8, 15, 40, 39, 1), PAPER)
    c.fill(union(stroke([(18.5, 15), (18.5, 39)], 2), stroke([(29.5, 15), (29.5, 39)], 2),
                 stroke([(8, 23), (40, 23)], 2), stroke([(8, 31), (40, 31)], 2)), GREEN)
    return c


def chevrons(direction):
    c = icon()
    s = 1 if direction > 0 else -1
    def ch(x):
        return [(24 + s * (x - 6), 11), (24 + s * (x + 6), 24), (24 + s * (x - 6), 37)]
    c.fill(strokes([ch(-8), ch(6)], 5.5), BLUE)
    return c


def drag_and_drop():
    c = icon()
    dashes = []
    for (ax, ay), (bx, by) in [((4, 4), (44, 4)), ((44, 4), (44, 44)), ((44, 44), (4, 44)), ((4, 44), (4, 4))]:
        for i in range(5):
            t0, t1 = i / 5 + 0.02, i / 5 + 0.12
            dashes.append([(ax + (bx - ax) * t0, ay + (by - ay) * t0), (ax + (bx - ax) * t1, ay + (by - ay) * t1)])
    c.fill(strokes(dashes, 2.6), SLATE)
    c.fill(stroke([(13, 29), (13, 37), (35, 37), (35, 29)], 3.6), SLATE)
    c.fill(stroke([(24, 10), (24, 23)], 5), BLUE)
    c.fill(polygon([(15.5, 21), (32.5, 21), (24, 31)], grow=0.8), BLUE)
    return c


def export():
    c = icon()
    c.fill(stroke([(7, 22), (7, 41), (41, 41), (41, 22)], 4.4), SLATE)
    c.fill(stroke([(24, 33), (24, 15)], 5.2), ORANGE)
    c.fill(polygon([(13.5, 17), (34.5, 17), (24, 5)], grow=0.8), ORANGE)
    return c


def document(c, band=None):
    body = polygon([(9, 3), (30, 3), (40, 13), (40, 45), (9, 45)], grow=0.0)
    c.fill(body, PAPER)
    c.fill(outline(body, 2.6), SLATE)
    c.fill(polygon([(29, 3), (40, 14), (29, 14)]), SLATE)


def export_csv():
    c = icon()
    document(c)
    c.fill(rrect(3, 22, 37, 39, 2), GREEN)
    c.fill(text_shape("CSV", 7, 25.5, 10, 2.3), WHITE)
    return c


def open_document():
    c = icon()
    document(c)
    c.fill(strokes([[(15, 21), (34, 21)], [(15, 27.5), (34, 27.5)], [(15, 34), (34, 34)], [(15, 40), (27, 40)]], 2.6), BLUE)
    return c


def opened_folder():
    c = icon()
    c.fill(polygon([(4, 9), (17, 9), (21, 13), (40, 13), (40, 40), (4, 40)], grow=1), FOLDER)
    c.fill(rrect(8, 17, 36, 30, 1), PAPER)
    c.fill(polygon([(11, 21), (46, 21), (39, 40), (4, 40)], grow=0.8), YELLOW)
    return c


def save():
    c = icon()
    c.fill(polygon([(6, 6), (36, 6), (42, 12), (42, 42), (6, 42)], grow=1.5), DARK_BLUE)
    c.fill(rrect(14, 6, 33, 18, 1), PAPER)
    c.fill(rrect(26, 8.5, 30, 15.5, 0.5), DARK_BLUE)
    c.fill(rrect(12, 25, 36, 42, 1.5), PAPER)
    c.fill(strokes([[(16, 31), (32, 31)], [(16, 36.5), (32, 36.5)]], 2), BLUE)
    return c


def wiggles(x0, y0, w, h, n, width):
    lines = []
    for k in range(n):
        xc = x0 + w * (k + 0.5) / n
        pts = []
        for i in range(41):
            t = i / 40
            a = math.sin(t * math.pi * 7 + k * 0.9) * (0.25 + 0.75 * math.exp(-((t - 0.35 - 0.1 * k) ** 2) * 14))
            pts.append((xc + a * w / n * 0.55, y0 + h * t))
        lines.append(pts)
    return strokes(lines, width)


def sbp(c, x, y, size):
    f = size / 48.0
    c.fill(rrect(x + 3 * f, y + 3 * f, x + 45 * f, y + 45 * f, 7 * f), DARK_BLUE)
    c.fill(wiggles(x + 7 * f, y + 8 * f, 34 * f, 32 * f, 4, max(1.2, 2.6 * f)), WHITE)


def sbp_icon():
    c = icon()
    sbp(c, 0, 0, 48)
    return c


def unchecked_checkbox():
    c = icon()
    c.fill(rrect(7, 7, 41, 41, 5), PAPER)
    c.fill(outline(rrect(7, 7, 41, 41, 5), 4), SLATE)
    return c


def formula_fx():
    c = icon()
    c.fill(rrect(3, 5, 45, 43, 6), BLUE)
    f = arc(22, 14.5, 4.5, 4.5, -10, -180, 10) + [(17.5, 34), (16, 37), (12.5, 37.5)]
    c.fill(strokes([f, [(12, 22), (24, 22)]], 3.4), WHITE)
    c.fill(strokes([[(26, 21), (37, 36)], [(37, 21), (26, 36)]], 3.4), WHITE)
    return c


# --- small images of the stylesheet and the logo ------------------------------------------------

def checked(colour):
    c = Canvas(13, 13)
    c.fill(stroke([(2.6, 6.6), (5.3, 9.4), (10.4, 3.4)], 2.1), colour)
    return c


def arrow(up):
    c = Canvas(10, 7)
    pts = [(1.5, 5.2), (5, 1.8), (8.5, 5.2)] if up else [(1.5, 1.8), (5, 5.2), (8.5, 1.8)]
    c.fill(stroke(pts, 1.7), (150, 158, 166))
    return c


def logo(text_colour):
    h = 30
    word = "ORLITH"
    c = Canvas(int(h + 10 + text_width(word, 16) + 4), h)
    sbp(c, 0, 0, h)
    c.fill(text_shape(word, h + 7, 7, 16, 2.8), text_colour)
    return c


def main():
    icons = {
        "about": about, "ask_question": ask_question, "error": error, "delete": delete,
        "audio_wave": audio_wave, "check_all": check_all, "checkmark": checkmark,
        "close_window": close_window, "data_sheet": data_sheet,
        "double_left": lambda: chevrons(-1), "double_right": lambda: chevrons(1),
        "drag_and_drop": drag_and_drop, "export": export, "export_csv": export_csv,
        "formula_fx": formula_fx, "open_document": open_document, "opened_folder": opened_folder,
        "save": save, "unchecked_checkbox": unchecked_checkbox,
    }
    for name, draw in icons.items():
        draw().save(f"uicons/48/Color/{name}.svg.png")
    sbp_icon().save("uicons/48/Color/sbp.png")
    checked((110, 176, 240)).save("imgs/checked_dark.png")
    checked((24, 96, 170)).save("imgs/checked_light.png")
    arrow(False).save("imgs/flat/down-arrow.png")
    arrow(True).save("imgs/flat/up-arrow.png")
    logo(WHITE).save("imgs/logo-inline_dark.png")
    logo(INK).save("imgs/logo-inline_light.png")


if __name__ == "__main__":
    main()

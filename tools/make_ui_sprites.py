#!/usr/bin/env python3
"""Draws every interface sprite of the game as a PNG under Prefabs/Running/UI/.

Sources: the sprite names of the tables (unit portraits, button backgrounds, stars and flags of
Infos/troop.txt; support portraits of Infos/support.txt; loading pictures of Infos/stage.txt;
story portraits of Infos/story.txt) and the fixed names the main scene and the game code use
(panels, buttons, bars, icons, the result pictures, the selection frames, the move-line
texture).

The art is placeholder art of one clean style: flat shapes with soft edges, colours by unit kind
and side, silhouettes instead of letters. Everything is drawn here from circles, rounded
rectangles and polygons with a distance-based edge; nothing is downloaded and no randomness is
used, so every run writes the same bytes. Full-screen pictures are drawn at a quarter of their
design size (the game stretches them over the screen).

    python3 tools/make_ui_sprites.py [--assets DIR] [--check]

--check writes nothing and exits 1 when a file is missing or differs from what would be made.
A name added to a table needs a drawing here: the script stops and names it.
"""

import argparse
import math
import struct
import sys
import zlib
from pathlib import Path
from generated_files import write_or_check

# ---------------------------------------------------------------------------------------------
# PNG writing

def png_bytes(width, height, rgba):
    """8-bit RGBA PNG of `rgba` (bytearray, rows top to bottom)."""
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)  # filter: none
        raw += rgba[y * stride:(y + 1) * stride]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))

# ---------------------------------------------------------------------------------------------
# Drawing: coverage from signed distances (negative inside), blended over the picture

def rgba(hex_colour, alpha=1.0):
    h = hex_colour.lstrip("#")
    r, g, b = int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16)
    a = int(h[6:8], 16) / 255 if len(h) == 8 else 1.0
    return (r, g, b, a * alpha)


def mix(c1, c2, t):
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(4))


class Picture:
    def __init__(self, width, height, fill=None):
        self.w, self.h = width, height
        self.px = bytearray(width * height * 4)
        if fill:
            self.rect(0, 0, width, height, fill)

    def blend(self, x, y, colour, coverage):
        a = colour[3] * coverage
        if a <= 0:
            return
        i = (y * self.w + x) * 4
        p = self.px
        da = p[i + 3] / 255
        out = a + da * (1 - a)
        if out <= 0:
            return
        for c in range(3):
            p[i + c] = int(round((colour[c] * a + p[i + c] * da * (1 - a)) / out))
        p[i + 3] = int(round(out * 255))

    def shape(self, box, distance, colour):
        """Fills where `distance(x, y)` < 0 within `box` (x0, y0, x1, y1), with a one-pixel soft edge.
        `colour` is a colour or a function (x, y) -> colour."""
        x0, y0, x1, y1 = box
        x0, y0 = max(0, int(math.floor(x0 - 1))), max(0, int(math.floor(y0 - 1)))
        x1, y1 = min(self.w, int(math.ceil(x1 + 1))), min(self.h, int(math.ceil(y1 + 1)))
        paint = colour if callable(colour) else (lambda _x, _y, c=colour: c)
        for y in range(y0, y1):
            cy = y + 0.5
            for x in range(x0, x1):
                d = distance(x + 0.5, cy)
                if d < 0.5:
                    self.blend(x, y, paint(x + 0.5, cy), min(1.0, 0.5 - d))

    # Primitive shapes (pixel coordinates, y down)

    def circle(self, cx, cy, r, colour):
        self.shape((cx - r, cy - r, cx + r, cy + r), lambda x, y: math.hypot(x - cx, y - cy) - r, colour)

    def ring(self, cx, cy, r, width, colour):
        self.shape((cx - r, cy - r, cx + r, cy + r),
                   lambda x, y: abs(math.hypot(x - cx, y - cy) - (r - width / 2)) - width / 2, colour)

    def round_rect(self, x0, y0, x1, y1, radius, colour):
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

        def d(x, y):
            qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius

        self.shape((x0, y0, x1, y1), d, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.round_rect(x0, y0, x1, y1, 0.0, colour)

    def polygon(self, points, colour):
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        edges = list(zip(points, points[1:] + points[:1]))

        def d(x, y):
            inside = False
            best = float("inf")
            for (ax, ay), (bx, by) in edges:
                if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                    inside = not inside
                ex, ey = bx - ax, by - ay
                t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey or 1)))
                best = min(best, math.hypot(x - ax - t * ex, y - ay - t * ey))
            return -best if inside else best

        self.shape((min(xs), min(ys), max(xs), max(ys)), d, colour)

    def line(self, ax, ay, bx, by, width, colour):
        """A segment with round caps."""
        ex, ey = bx - ax, by - ay
        length2 = ex * ex + ey * ey or 1
        r = width / 2

        def d(x, y):
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / length2))
            return math.hypot(x - ax - t * ex, y - ay - t * ey) - r

        self.shape((min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r), d, colour)

    def vertical_gradient(self, top, bottom):
        for y in range(self.h):
            c = mix(top, bottom, y / max(1, self.h - 1))
            row = bytes((int(c[0]), int(c[1]), int(c[2]), int(round(c[3] * 255)))) * self.w
            self.px[y * self.w * 4:(y + 1) * self.w * 4] = row

    def save(self):
        return png_bytes(self.w, self.h, self.px)


def star_points(cx, cy, outer, inner, spikes=5, turn=-90):
    points = []
    for i in range(spikes * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn + i * 180 / spikes)
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points


def rotated_rect(cx, cy, length, width, degrees):
    a = math.radians(degrees)
    ux, uy = math.cos(a), math.sin(a)
    vx, vy = -uy, ux
    hl, hw = length / 2, width / 2
    return [(cx + ux * sx * hl + vx * sy * hw, cy + uy * sx * hl + vy * sy * hw)
            for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]

# ---------------------------------------------------------------------------------------------
# Palette

INK = rgba("#1B2530")
LIGHT = rgba("#EEF2E6")
GOLD = rgba("#F2C94C")
GOLD_DARK = rgba("#B8862B")
KIND_COLOURS = {
    "Inf": rgba("#4E8A3E"),
    "Veh": rgba("#3C6FA8"),
    "Tank": rgba("#C4702B"),
    "Def": rgba("#6E7682"),
    "HQ": rgba("#A8892F"),
    "Support": rgba("#6A4C9C"),
    "Unknown": rgba("#5A5F66"),
}

# ---------------------------------------------------------------------------------------------
# Portrait silhouettes, drawn on a 128 x 128 badge


def badge(kind):
    p = Picture(128, 128)
    base = KIND_COLOURS[kind]
    p.circle(64, 64, 62, mix(base, INK, 0.45))
    p.circle(64, 64, 56, lambda x, y: mix(mix(base, LIGHT, 0.25), base, y / 128))
    return p


def person(p, cx, cy, scale=1.0, colour=LIGHT):
    s = scale
    p.circle(cx, cy - 24 * s, 11 * s, colour)
    p.polygon([(cx - 20 * s, cy + 26 * s), (cx - 14 * s, cy - 8 * s), (cx + 14 * s, cy - 8 * s),
               (cx + 20 * s, cy + 26 * s)], colour)


def wheels(p, xs, y, r, colour=INK):
    for x in xs:
        p.circle(x, y, r, colour)
        p.circle(x, y, r * 0.45, LIGHT)


def tank(p, hull, turret, barrel, colour=LIGHT):
    p.round_rect(64 - hull, 70, 64 + hull, 92, 10, INK)
    p.round_rect(64 - hull + 4, 62, 64 + hull - 4, 76, 4, colour)
    p.round_rect(64 - turret, 48, 64 + turret, 64, 6, colour)
    p.line(64 + turret - 2, 54, 64 + turret + barrel, 50, 5, colour)
    wheels(p, [64 - hull + 10 + i * (2 * hull - 20) / 3 for i in range(4)], 82, 5)


def portrait(name):
    if name.startswith("Icon_Inf_"):
        p = badge("Inf")
        person(p, 58, 66)
        if name.endswith("Rifle"):
            p.line(40, 82, 90, 48, 5, INK)
        elif name.endswith("Rocket"):
            p.polygon(rotated_rect(66, 44, 70, 12, -20), INK)
        else:  # machine gun on a tripod
            p.line(52, 74, 96, 74, 6, INK)
            p.line(84, 74, 76, 94, 4, INK)
            p.line(84, 74, 94, 94, 4, INK)
        return p
    if name.startswith("Icon_Veh_"):
        p = badge("Veh")
        p.polygon([(24, 84), (28, 62), (48, 52), (86, 52), (104, 66), (104, 84)], LIGHT)
        wheels(p, [40, 88] if name.endswith("Scout") else [36, 64, 92], 86, 9)
        if name.endswith("IFV"):
            p.round_rect(56, 40, 80, 54, 4, LIGHT)
            p.line(78, 46, 102, 42, 4, LIGHT)
        elif name.endswith("ATGM"):
            p.polygon(rotated_rect(70, 42, 40, 12, -25), INK)
        return p
    if name.startswith("Icon_Tank_"):
        p = badge("Tank")
        size = {"Light": (34, 14, 26), "Main": (40, 18, 32), "Heavy": (46, 22, 34)}[name[len("Icon_Tank_"):]]
        tank(p, *size)
        return p
    if name == "Icon_Def_Bunker":
        p = badge("Def")
        p.shape((24, 40, 104, 90), lambda x, y: max(math.hypot(x - 64, y - 88) - 40, y - 88), LIGHT)
        p.round_rect(44, 62, 84, 70, 3, INK)
        p.rect(20, 86, 108, 94, INK)
        return p
    if name == "Icon_Def_ATGun":
        p = badge("Def")
        p.polygon([(40, 84), (46, 52), (70, 52), (74, 84)], LIGHT)
        p.line(66, 60, 106, 48, 6, LIGHT)
        p.line(44, 84, 24, 100, 5, INK)
        p.line(70, 84, 92, 100, 5, INK)
        wheels(p, [56], 88, 10)
        return p
    if name == "Icon_HQ":
        p = badge("HQ")
        p.rect(32, 60, 96, 96, LIGHT)
        p.polygon([(26, 62), (64, 36), (102, 62)], LIGHT)
        p.rect(56, 74, 72, 96, INK)
        p.line(64, 38, 64, 16, 3, INK)
        p.polygon([(65, 16), (86, 21), (65, 27)], rgba("#D9534F"))
        return p
    if name == "TA_icon_13":
        p = badge("Unknown")
        p.polygon([(64, 30), (96, 64), (64, 98), (32, 64)], LIGHT)
        p.polygon([(64, 46), (80, 64), (64, 82), (48, 64)], mix(LIGHT, INK, 0.5))
        return p
    return None


def support_portrait(name):
    p = badge("Support")
    kind = name[len("Support_"):]
    if kind == "Conscript":
        person(p, 48, 70, 0.8)
        person(p, 80, 70, 0.8)
    elif kind == "Funds":
        for i, y in enumerate((88, 76, 64)):
            p.round_rect(38, y - 6, 90, y + 6, 6, GOLD_DARK if i % 2 else GOLD)
        p.circle(64, 44, 16, GOLD)
        p.ring(64, 44, 16, 3, GOLD_DARK)
    elif kind == "Shield":
        p.polygon([(64, 28), (96, 40), (92, 74), (64, 100), (36, 74), (32, 40)], LIGHT)
        p.polygon([(64, 40), (84, 48), (82, 72), (64, 88)], rgba("#7FB3E8"))
    elif kind == "Medic":
        p.circle(64, 64, 34, LIGHT)
        p.rect(56, 42, 72, 86, rgba("#D9534F"))
        p.rect(42, 56, 86, 72, rgba("#D9534F"))
    elif kind == "Repair":
        p.line(44, 86, 80, 50, 10, LIGHT)
        p.ring(84, 46, 14, 8, LIGHT)
        p.polygon(rotated_rect(92, 38, 12, 10, -45), KIND_COLOURS["Support"])
    elif kind == "Engineer":
        p.line(44, 90, 76, 58, 8, LIGHT)
        p.polygon(rotated_rect(80, 52, 40, 16, 45), LIGHT)
    elif kind == "Rally":
        p.line(44, 98, 44, 30, 5, LIGHT)
        p.polygon([(46, 32), (94, 42), (46, 58)], rgba("#D9534F"))
    elif kind == "Barrage":
        for x in (42, 64, 86):
            p.round_rect(x - 7, 40, x + 7, 84, 7, LIGHT)
            p.rect(x - 7, 78, x + 7, 90, GOLD)
    elif kind == "Strike":
        p.ring(64, 64, 34, 6, LIGHT)
        for ax, ay, bx, by in ((64, 22, 64, 46), (64, 82, 64, 106), (22, 64, 46, 64), (82, 64, 106, 64)):
            p.line(ax, ay, bx, by, 5, LIGHT)
        p.circle(64, 64, 6, rgba("#D9534F"))
    elif kind == "Airdrop":
        p.shape((28, 24, 100, 60), lambda x, y: max(math.hypot(x - 64, y - 60) - 36, y - 60), LIGHT)
        for x in (32, 64, 96):
            p.line(x, 60, 64, 86, 2, LIGHT)
        p.round_rect(52, 82, 76, 104, 3, GOLD_DARK)
    else:
        return None
    return p

# ---------------------------------------------------------------------------------------------
# Story portraits: head and shoulders on a coloured ground

STORY = {
    "Story_Staff": ("#3F6E4A", "#5C8A57", "cap"),
    "Story_Scout": ("#4A5D3A", "#6F7F48", "helmet"),
    "Story_Enemy": ("#7A2E2A", "#3A3A40", "peaked"),
}


def story_portrait(name):
    if name not in STORY:
        return None
    ground, uniform, hat = STORY[name]
    p = Picture(256, 256)
    p.round_rect(0, 0, 256, 256, 24, lambda x, y: mix(rgba(ground), INK, y / 400))
    skin = rgba("#E3C3A0")
    p.shape((40, 160, 216, 256), lambda x, y: max(math.hypot((x - 128) / 1.5, y - 256) - 64, -1e9), rgba(uniform))
    p.rect(112, 136, 144, 176, skin)
    p.circle(128, 110, 44, skin)
    if hat == "cap":
        p.round_rect(84, 58, 172, 92, 14, rgba(uniform))
        p.rect(80, 86, 176, 96, INK)
    elif hat == "helmet":
        p.shape((78, 50, 178, 104), lambda x, y: max(math.hypot(x - 128, y - 104) - 52, y - 104), rgba(uniform))
        p.rect(72, 98, 184, 106, mix(rgba(uniform), INK, 0.4))
    else:
        p.polygon([(70, 92), (96, 52), (170, 56), (186, 92)], INK)
        p.rect(90, 78, 166, 84, GOLD)
    p.circle(112, 114, 4, INK)
    p.circle(144, 114, 4, INK)
    return p

# ---------------------------------------------------------------------------------------------
# Full-screen pictures: maps for the battle loading screens, the shell backgrounds

PHONE = (311, 672)  # a quarter of 1242 x 2688
PAD = (384, 512)    # a quarter of 1535 x 2048

MAP_THEMES = {
    "Plains": ("#9CC7E6", "#6F9A4B", "#D4B65A"),
    "Valley": ("#A9CBE0", "#557F3C", "#4F86B8"),
    "Town": ("#B7C2CC", "#7D8A6A", "#8C8C88"),
    "Ridge": ("#C9B79A", "#8A7A55", "#6E5C45"),
    "Fortress": ("#8E9AA6", "#6B7560", "#5E5A55"),
}


def landscape(size, theme):
    w, h = size
    sky, ground, feature = (rgba(c) for c in MAP_THEMES[theme])
    p = Picture(w, h)
    p.vertical_gradient(mix(sky, LIGHT, 0.3), sky)
    horizon = h * 0.45
    p.rect(0, horizon, w, h, lambda x, y: mix(ground, INK, (y - horizon) / h * 0.6))
    if theme == "Plains":
        for i in range(4):
            y = horizon + (i + 1) * h * 0.1
            p.rect(0, y, w, y + h * 0.03, feature)
    elif theme == "Valley":
        p.polygon([(w * 0.45, horizon), (w * 0.55, horizon), (w * 0.8, h), (w * 0.2, h)], feature)
        p.polygon([(0, horizon), (w * 0.3, h * 0.3), (w * 0.5, horizon)], mix(ground, INK, 0.3))
        p.polygon([(w * 0.5, horizon), (w * 0.75, h * 0.28), (w, horizon)], mix(ground, INK, 0.3))
    elif theme == "Town":
        for i, x in enumerate(range(0, w, max(1, w // 6))):
            top = horizon - (h * 0.06) * (1 + (i * 7) % 3)
            p.rect(x + 4, top, x + w // 6 - 4, horizon, mix(feature, INK, 0.15 * (i % 2)))
        p.rect(0, horizon + h * 0.2, w, horizon + h * 0.24, mix(feature, LIGHT, 0.2))
    elif theme == "Ridge":
        p.polygon([(0, horizon), (w * 0.25, h * 0.25), (w * 0.45, horizon * 0.85), (w * 0.7, h * 0.2),
                   (w, horizon)], feature)
        p.polygon([(w * 0.4, horizon), (w * 0.5, horizon * 0.9), (w * 0.6, horizon)], mix(ground, LIGHT, 0.2))
    else:  # fortress walls with towers
        p.rect(w * 0.1, horizon - h * 0.1, w * 0.9, horizon, feature)
        for x in (0.1, 0.5, 0.9):
            p.rect(w * x - w * 0.06, horizon - h * 0.16, w * x + w * 0.06, horizon, mix(feature, INK, 0.2))
    tank_emblem(p, w / 2, h * 0.78, w / 300, mix(INK, ground, 0.2))
    return p


def home_frame(size):
    """The home screen's frame over the 3D base: clear in the middle, shaded towards the top
    (behind the title) and the bottom (behind the entry button and the line under it)."""
    w, h = size
    p = Picture(w, h)
    top, bottom = h * 0.3, h * 0.62
    for y in range(h):
        if y < top:
            alpha = 0.5 * (1 - y / top) ** 1.6
        elif y > bottom:
            alpha = 0.72 * ((y - bottom) / (h - bottom)) ** 1.4
        else:
            continue
        row = bytes((int(INK[0]), int(INK[1]), int(INK[2]), int(round(alpha * 255)))) * w
        p.px[y * w * 4:(y + 1) * w * 4] = row
    return p


def tank_emblem(p, cx, cy, s, colour):
    p.round_rect(cx - 90 * s, cy, cx + 90 * s, cy + 40 * s, 20 * s, colour)
    p.round_rect(cx - 70 * s, cy - 16 * s, cx + 70 * s, cy + 4 * s, 6 * s, colour)
    p.round_rect(cx - 36 * s, cy - 44 * s, cx + 36 * s, cy - 12 * s, 10 * s, colour)
    p.line(cx + 30 * s, cy - 30 * s, cx + 120 * s, cy - 40 * s, 10 * s, colour)


def backdrop(size, top, bottom, emblem=True, stripes=False):
    w, h = size
    p = Picture(w, h)
    p.vertical_gradient(rgba(top), rgba(bottom))
    if stripes:
        for i in range(-4, 8):
            x = i * w / 4
            p.polygon([(x, h), (x + w * 0.12, h), (x + w * 0.62, 0), (x + w * 0.5, 0)], rgba("#FFFFFF", 0.04))
    if emblem:
        p.circle(w / 2, h * 0.36, w * 0.3, rgba("#FFFFFF", 0.06))
        p.ring(w / 2, h * 0.36, w * 0.3, w * 0.02, GOLD)
        tank_emblem(p, w / 2, h * 0.37, w / 520, GOLD)
        p.polygon(star_points(w / 2, h * 0.36 - w * 0.18, w * 0.06, w * 0.025), GOLD)
    return p

# ---------------------------------------------------------------------------------------------
# Interface pieces


def button_back(colour, w=256, h=96):
    base = rgba(colour)
    p = Picture(w, h)
    p.round_rect(0, 0, w, h, h * 0.3, mix(base, INK, 0.5))
    p.round_rect(3, 3, w - 3, h - 5, h * 0.27, lambda x, y: mix(mix(base, LIGHT, 0.35), base, y / h))
    return p


def category_back(colour):
    base = rgba(colour)
    p = Picture(200, 300)
    p.round_rect(0, 0, 200, 300, 22, mix(base, INK, 0.55))
    p.round_rect(5, 5, 195, 295, 18, lambda x, y: mix(mix(base, LIGHT, 0.2), mix(base, INK, 0.3), y / 300))
    return p


def round_button(colour, mark):
    p = Picture(100, 100)
    base = rgba(colour)
    p.circle(50, 50, 48, mix(base, INK, 0.45))
    p.circle(50, 50, 43, lambda x, y: mix(mix(base, LIGHT, 0.3), base, y / 100))
    if mark == "check":
        p.line(30, 52, 44, 66, 9, LIGHT)
        p.line(44, 66, 72, 36, 9, LIGHT)
    elif mark == "home":  # a house: the camera goes back to the base
        p.polygon([(50, 24), (76, 48), (68, 48), (68, 74), (32, 74), (32, 48), (24, 48)], LIGHT)
        p.rect(44, 56, 56, 74, mix(base, INK, 0.2))
    else:
        p.line(34, 34, 66, 66, 9, LIGHT)
        p.line(66, 34, 34, 66, 9, LIGHT)
    return p


def small_bar(colour, w=16, h=8, radius=3):
    p = Picture(w, h)
    p.round_rect(0, 0, w, h, radius, rgba(colour))
    return p


def panel(colour, w=128, h=128, radius=18, border="#F2C94C"):
    p = Picture(w, h)
    p.round_rect(0, 0, w, h, radius, rgba(border))
    p.round_rect(3, 3, w - 3, h - 3, radius - 2, rgba(colour))
    return p


def selection_frame(index, frames=6):
    p = Picture(200, 300)
    glow = rgba("#FFE27A")
    p.shape((0, 0, 200, 300), lambda x, y: abs(rounded_box(x, y, 100, 150, 92, 142, 18)) - 3, mix(glow, LIGHT, 0.2))
    # A bright spark runs round the frame.
    t = index / frames
    perimeter = [(8, 8), (192, 8), (192, 292), (8, 292)]
    lengths = [184, 284, 184, 284]
    along = t * sum(lengths)
    for (ax, ay), (bx, by), length in zip(perimeter, perimeter[1:] + perimeter[:1], lengths):
        if along <= length:
            f = along / length
            p.circle(ax + (bx - ax) * f, ay + (by - ay) * f, 14, glow)
            break
        along -= length
    return p


def rounded_box(x, y, cx, cy, hx, hy, r):
    qx, qy = abs(x - cx) - (hx - r), abs(y - cy) - (hy - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def star_sprite(colour, size=32, rim=None):
    p = Picture(size, size)
    c = size / 2
    p.polygon(star_points(c, c + size * 0.04, size * 0.48, size * 0.2), rgba(rim or "#5A3B12"))
    p.polygon(star_points(c, c + size * 0.04, size * 0.4, size * 0.16), rgba(colour))
    return p


def flag(colours, mark):
    p = Picture(48, 32)
    p.round_rect(0, 0, 48, 32, 4, rgba(colours[0]))
    if mark == "chevron":
        p.polygon([(4, 6), (24, 16), (4, 26), (4, 20), (14, 16), (4, 12)], rgba(colours[1]))
    else:
        p.polygon([(30, 6), (44, 26), (16, 26)], rgba(colours[1]))
    return p


def coin_icon():
    p = Picture(64, 64)
    p.circle(32, 32, 30, GOLD_DARK)
    p.circle(32, 32, 25, GOLD)
    p.ring(32, 32, 17, 3, GOLD_DARK)
    return p


def space_icon():
    p = Picture(64, 64)
    person(p, 32, 36, 0.95, rgba("#9ED3FF"))
    return p


def enemy_icon():
    p = Picture(64, 64)
    p.polygon([(32, 2), (62, 32), (32, 62), (2, 32)], rgba("#B83A32"))
    p.polygon([(32, 12), (52, 32), (32, 52), (12, 32)], rgba("#E86A5C"))
    p.line(22, 42, 42, 22, 5, INK)
    p.line(22, 22, 42, 42, 5, INK)
    return p


def up_arrow(colour):
    """The upgrade arrow (green) and the attack boost marker (orange)."""
    p = Picture(32, 32)
    p.polygon([(16, 2), (30, 16), (21, 16), (21, 30), (11, 30), (11, 16), (2, 16)], rgba(colour))
    return p


def shield_icon():
    p = Picture(32, 32)
    p.polygon([(16, 1), (30, 6), (28, 20), (16, 31), (4, 20), (2, 6)], rgba("#4DA3FF"))
    p.polygon([(16, 6), (25, 9), (24, 19), (16, 26)], rgba("#BFE0FF"))
    return p


def edge_flash():
    """Red glow along the screen's edges, clear in the middle: the warning flash, stretched over
    the whole screen."""
    w, h = 64, 128
    p = Picture(w, h)
    red = rgba("#E0281C")
    for y in range(h):
        for x in range(w):
            edge = min((x + 0.5) / w, (w - x - 0.5) / w, (y + 0.5) / h * 2, (h - y - 0.5) / h * 2)
            strength = max(0.0, 1 - edge / 0.22) ** 1.6
            p.blend(x, y, red, 0.85 * strength)
    return p


def clock_icon():
    p = Picture(32, 32)
    p.circle(16, 16, 14, rgba("#C8D2DA"))
    p.circle(16, 16, 10.5, rgba("#24313D"))
    p.line(16, 16, 16, 9, 3, rgba("#C8D2DA"))
    p.line(16, 16, 21, 19, 3, rgba("#C8D2DA"))
    return p


def chevron_tab(w, h, radius, alpha, points, width):
    """A gold chevron through `points` (three) on a dark rounded tab."""
    p = Picture(w, h)
    p.round_rect(0, 0, w, h, radius, rgba("#24313D", alpha))
    p.line(*points[0], *points[1], width, GOLD)
    p.line(*points[1], *points[2], width, GOLD)
    return p


def scroll_arrow():
    """Pointing right: more cards lie that way (flipped for the left side)."""
    return chevron_tab(48, 96, 14, 0.85, [(16, 26), (32, 48), (16, 70)], 8)


def toggle_arrow():
    return chevron_tab(140, 68, 20, 0.9, [(44, 24), (70, 44), (96, 24)], 9)


def move_line_tile():
    p = Picture(64, 64)
    p.rect(0, 20, 64, 44, rgba("#FFFFFF", 0.35))
    p.polygon([(16, 8), (40, 32), (16, 56), (28, 56), (52, 32), (28, 8)], LIGHT)
    return p


def ellipse(p, cx, cy, rx, ry, degrees, colour):
    """A filled ellipse of radii `rx` x `ry` turned by `degrees`."""
    a = math.radians(degrees)
    ca, sa = math.cos(a), math.sin(a)

    def d(x, y):
        u, v = (x - cx) * ca + (y - cy) * sa, -(x - cx) * sa + (y - cy) * ca
        k = math.hypot(u / rx, v / ry)
        return (k - 1) * min(rx, ry)

    r = max(rx, ry)
    p.shape((cx - r, cy - r, cx + r, cy + r), d, colour)


def laurel(p, cx, cy, radius, side, leaf, stem):
    """One branch of a wreath: leaves along the lower arc on the left (side -1) or right (+1)."""
    for i in range(9):
        t = math.radians(200 - i * 14) if side < 0 else math.radians(-20 + i * 14)
        x, y = cx + radius * math.cos(t), cy + radius * math.sin(t) * 0.92
        p.circle(x, y, 3, stem)
        for turn in (-38, 38):
            heading = math.degrees(t) + 90 * (1 if side < 0 else -1) + turn
            lx = x + 13 * math.cos(math.radians(heading))
            ly = y + 13 * math.sin(math.radians(heading))
            ellipse(p, lx, ly, 15, 6.5, heading, leaf)


def victory_emblem():
    """A gold star in a laurel wreath with a burst of rays: the picture of a won battle."""
    p = Picture(512, 320)
    cx, cy = 256, 166
    ray = rgba("#FFE9A8")

    def fading(x, y):  # the rays fade out before the picture's edge
        reach = math.hypot((x - cx) / 250, (y - cy) / 158)
        return (ray[0], ray[1], ray[2], 0.3 * max(0.0, 1 - reach) ** 1.5)

    for i in range(16):
        a0, a1 = math.radians(i * 22.5 - 5), math.radians(i * 22.5 + 5)
        p.polygon([(cx, cy), (cx + 250 * math.cos(a0), cy + 160 * math.sin(a0)),
                   (cx + 250 * math.cos(a1), cy + 160 * math.sin(a1))], fading)
    p.circle(cx, cy, 112, rgba("#FFF4CF", 0.16))
    laurel(p, cx, cy + 8, 118, -1, rgba("#7DB35A"), rgba("#4E7A36"))
    laurel(p, cx, cy + 8, 118, 1, rgba("#7DB35A"), rgba("#4E7A36"))
    p.polygon(star_points(cx, cy + 6, 96, 40), GOLD_DARK)
    p.polygon(star_points(cx, cy + 6, 84, 35), GOLD)
    p.polygon(star_points(cx - 8, cy - 2, 46, 19), mix(GOLD, LIGHT, 0.55))
    for sx, sy, r in ((120, 70, 16), (398, 62, 13), (430, 210, 10), (86, 224, 9)):
        p.polygon(star_points(sx, sy, r, r * 0.42), rgba("#FFF1B8"))
    return p


def defeat_emblem():
    """A cracked shield under a broken, drooping wreath: the picture of a lost battle."""
    p = Picture(512, 320)
    cx, cy = 256, 160
    p.circle(cx, cy + 10, 118, rgba("#2A3440", 0.35))
    laurel(p, cx, cy + 14, 118, -1, rgba("#6B727B"), rgba("#4A5059"))
    laurel(p, cx, cy + 14, 118, 1, rgba("#6B727B"), rgba("#4A5059"))
    shield = [(cx, cy - 100), (cx + 84, cy - 70), (cx + 78, cy + 24), (cx, cy + 108), (cx - 78, cy + 24),
              (cx - 84, cy - 70)]
    p.polygon(shield, rgba("#3A424C"))
    inner = [(cx, cy - 86), (cx + 70, cy - 60), (cx + 65, cy + 18), (cx, cy + 92), (cx - 65, cy + 18),
             (cx - 70, cy - 60)]
    p.polygon(inner, lambda x, y: mix(rgba("#7D8792"), rgba("#56606B"), (y - cy + 86) / 180))
    crack = [(cx + 8, cy - 88), (cx - 14, cy - 40), (cx + 12, cy - 8), (cx - 10, cy + 34), (cx + 6, cy + 90)]
    for (ax, ay), (bx, by) in zip(crack, crack[1:]):
        p.line(ax, ay, bx, by, 7, rgba("#1E252D"))
        p.line(ax, ay, bx, by, 2.5, rgba("#C0463A"))
    p.line(cx - 22, cy + 10, cx - 46, cy + 22, 4, rgba("#1E252D"))
    return p


def result_header():
    """The title ribbon over the result and pause panels: a crimson band with gold rims and
    folded tails; the title is a text drawn over it."""
    p = Picture(512, 112)
    crimson, deep = rgba("#B23A30"), rgba("#6E1F1A")
    for side in (-1, 1):
        x_out, x_in = (0, 70) if side < 0 else (512, 442)
        p.polygon([(x_out, 30), (x_in, 30), (x_in, 98), (x_out, 98), (x_out + 26 * -side, 64)], deep)
        p.polygon([(x_in, 82), (x_in + 30 * side, 98), (x_in, 98)], rgba("#3E120F"))
    p.round_rect(40, 10, 472, 86, 10, GOLD_DARK)
    p.round_rect(44, 14, 468, 82, 8, lambda x, y: mix(mix(crimson, LIGHT, 0.12), mix(crimson, INK, 0.25),
                                                        (y - 14) / 68))
    p.rect(52, 20, 460, 23, rgba("#F2C94C", 0.65))
    p.rect(52, 73, 460, 76, rgba("#F2C94C", 0.65))
    return p


def pause_button():
    """The HUD's pause button: two gold bars on a dark round plate."""
    p = Picture(100, 100)
    p.circle(50, 50, 48, GOLD_DARK)
    p.circle(50, 50, 44, lambda x, y: mix(rgba("#2C3B48"), rgba("#16212B"), y / 100))
    p.round_rect(33, 29, 45, 71, 4, GOLD)
    p.round_rect(55, 29, 67, 71, 4, GOLD)
    return p


def music_icon():
    p = Picture(64, 64)
    p.line(26, 12, 26, 46, 5, GOLD)
    p.line(48, 8, 48, 40, 5, GOLD)
    p.polygon([(24, 10), (50, 4), (50, 14), (24, 20)], GOLD)
    ellipse(p, 20, 48, 9, 7, -20, GOLD)
    ellipse(p, 42, 42, 9, 7, -20, GOLD)
    return p


def sound_icon():
    p = Picture(64, 64)
    p.polygon([(6, 24), (18, 24), (32, 10), (32, 54), (18, 40), (6, 40)], GOLD)
    for r in (11, 20):  # two sound waves: arcs right of the speaker
        p.shape((32, 4, 64, 60), lambda x, y, r=r: max(abs(math.hypot(x - 30, y - 32) - r) - 2.5,
                                                     abs(math.atan2(y - 32, x - 30)) * r - r * 0.9), GOLD)
    return p


def speed_icon():
    p = Picture(64, 64)
    for x in (10, 32):
        p.polygon([(x, 14), (x + 22, 32), (x, 50)], GOLD)
    return p

def tile_frame():
    """The glow round the chosen stage tile (a tile is drawn at half its size, as panels are)."""
    p = Picture(170, 70)
    glow = rgba("#FFE27A")
    p.shape((0, 0, 170, 70), lambda x, y: abs(rounded_box(x, y, 85, 35, 83, 33, 15)) - 2.2, glow)
    return p


def fade_band():
    """A dark band that fades out towards its top, to set words over a picture."""
    p = Picture(16, 128)
    p.vertical_gradient(rgba("#0E1A24", 0.0), rgba("#0E1A24", 0.94))
    for y in range(p.h):  # ease in: the picture shows through the upper part longer
        t = y / (p.h - 1)
        a = int(round(255 * 0.94 * min(1.0, 1.6 * t) ** 1.5))
        for x in range(p.w):
            p.px[(y * p.w + x) * 4 + 3] = a
    return p


def check_icon():
    p = Picture(64, 64)
    p.circle(32, 32, 30, rgba("#2E6B36"))
    p.circle(32, 32, 26, rgba("#4CAF50"))
    p.line(19, 33, 28, 42, 7, LIGHT)
    p.line(28, 42, 45, 23, 7, LIGHT)
    return p


def lock_icon():
    p = Picture(64, 64)
    grey = rgba("#9AA3AD")
    p.shape((14, 4, 50, 40), lambda x, y: abs(math.hypot(x - 32, y - 26) - 12) - 4 if y < 30 else 99, grey)
    p.rect(16, 26, 20, 34, grey)
    p.rect(44, 26, 48, 34, grey)
    p.round_rect(10, 28, 54, 60, 7, grey)
    p.circle(32, 41, 5, INK)
    p.rect(30, 42, 34, 52, INK)
    return p


def tap_icon():
    """A fingertip touching the screen, with the ripple of the touch."""
    p = Picture(64, 64)
    p.ring(26, 24, 20, 3, rgba("#F2C94C", 0.55))
    p.ring(26, 24, 12, 3, rgba("#F2C94C", 0.85))
    p.round_rect(20, 20, 33, 60, 6.5, LIGHT)
    p.round_rect(33, 34, 45, 60, 6, LIGHT)
    p.round_rect(44, 38, 55, 60, 5.5, LIGHT)
    p.round_rect(20, 46, 55, 63, 8, LIGHT)
    return p

# ---------------------------------------------------------------------------------------------
# The catalogue


def table_rows(assets, name):
    lines = (assets / "Infos" / (name + ".txt")).read_text(encoding="utf-8").splitlines()
    return [line.split(",") for line in lines[1:] if line.strip()]


def table_names(assets):
    """(name, kind) of every sprite the tables name."""
    names = {}
    for row in table_rows(assets, "troop"):
        if len(row) > 16:
            names[row[6]] = "portrait"
            names[row[7]] = "category"
            names[row[15]] = "star"
            names[row[16]] = "flag"
    for row in table_rows(assets, "support"):
        if len(row) > 5:
            names[row[5]] = "support"
    for row in table_rows(assets, "stage"):
        if len(row) > 7:
            names[row[6]] = "loading"
            names[row[7]] = "loading"
    for row in table_rows(assets, "story"):
        if len(row) > 1:
            names[row[1]] = "story"
    names.pop("", None)
    return names


CATEGORY_COLOURS = {
    "Categories_IconBg0": "#4E8A3E",
    "Categories_IconBg1": "#3C6FA8",
    "Categories_IconBg2": "#C4702B",
    "Categories_IconBg3": "#6A4C9C",
    "Categories_IconBg4": "#6E7682",
}
STAR_COLOURS = {"Star_Gold": "#F2C94C", "Star_Red": "#E0483C"}
FLAGS = {"Flag_Coalition": (("#2F5FA7", "#F4F6F8"), "chevron"), "Flag_Wolf": (("#8E2A26", "#1B1B1E"), "triangle")}


def draw_table_sprite(name, kind):
    if kind == "portrait":
        return portrait(name)
    if kind == "support":
        return support_portrait(name)
    if kind == "category":
        return category_back(CATEGORY_COLOURS[name]) if name in CATEGORY_COLOURS else None
    if kind == "star":
        return star_sprite(STAR_COLOURS[name]) if name in STAR_COLOURS else None
    if kind == "flag":
        return flag(*FLAGS[name]) if name in FLAGS else None
    if kind == "story":
        return story_portrait(name)
    if kind == "loading":
        for theme in MAP_THEMES:
            for suffix, size in (("_Phone", PHONE), ("_Pad", PAD)):
                if name == "Loading_" + theme + suffix:
                    return landscape(size, theme)
    return None


def fixed_sprites():
    """Sprites the scene and the code name (not in the tables)."""
    sprites = {
        "TA_icon_13": lambda: portrait("TA_icon_13"),
        "Categories_IconBg3": lambda: category_back(CATEGORY_COLOURS["Categories_IconBg3"]),
        "Logo_Phone": lambda: backdrop(PHONE, "#0E1A24", "#1F3A2E"),
        "Logo_Pad": lambda: backdrop(PAD, "#0E1A24", "#1F3A2E"),
        "Loading_Phone": lambda: backdrop(PHONE, "#14212C", "#2E3F2A", stripes=True),
        "Loading_Pad": lambda: backdrop(PAD, "#14212C", "#2E3F2A", stripes=True),
        "Home_Back_Phone": lambda: home_frame(PHONE),
        "Home_Back_Pad": lambda: home_frame(PAD),
        "Stage_BG_Phone": lambda: backdrop(PHONE, "#1C2A22", "#33412C", emblem=False, stripes=True),
        "Btn_Green": lambda: button_back("#3E9A4A"),
        "Btn_Blue": lambda: button_back("#3C6FA8"),
        "Btn_Red": lambda: button_back("#B8463C"),
        "Tab_Button": lambda: button_back("#3C6FA8", 224, 76),
        "Btn_Confirm": lambda: round_button("#3E9A4A", "check"),
        "Btn_Confirm_Disable": lambda: round_button("#7A7F86", "check"),
        "Btn_Cancel": lambda: round_button("#B8463C", "cross"),
        "Bar_Back": lambda: small_bar("#1B2530CC"),
        "Bar_Handle_Green": lambda: small_bar("#4CD964"),
        "Bar_Handle_Yellow": lambda: small_bar("#F2C94C"),
        "Bar_Handle_Red": lambda: small_bar("#E0483C"),
        "Bar_Progress": lambda: small_bar("#4DA3FF"),
        "Exp_Bar_Back": lambda: small_bar("#3A4856", 32, 16, 7),
        "Exp_Bar_Fill": lambda: small_bar("#9B6BE0", 32, 16, 7),
        "Loading_Bar_Frame": lambda: small_bar("#1B2530", 64, 24, 11),
        "Loading_Bar_Fill": lambda: small_bar("#F2C94C", 64, 24, 11),
        "Panel_Top": lambda: small_bar("#14212CD8", 64, 32, 0),
        # Stretched panels are drawn at half their size on screen, so their corners stay round.
        "Panel_Bottom": lambda: panel("#14212CE6", 621, 245, 24, "#3C6FA8"),
        "Panel_Story": lambda: panel("#14212CF0", 510, 280, 20),
        "Panel_Result": lambda: panel("#1B2A36F2", 470, 660, 28),
        "Tip_BG": lambda: panel("#14212CE0", 310, 48, 22, "#B8463C"),
        "Band_Fade": fade_band,
        "Hint_BG": lambda: panel("#102231EC", 310, 56, 22, "#F2C94C"),
        "Stage_Tile": lambda: panel("#1B2A36E8", 170, 70, 15, "#3C6FA8"),
        "Stage_Tile_Next": lambda: panel("#3A3418F0", 170, 70, 15, "#F2C94C"),
        "Stage_Tile_Locked": lambda: panel("#1A1F24C8", 170, 70, 15, "#3E454C"),
        "Stage_Tile_Frame": tile_frame,
        "Icon_Check": check_icon,
        "Icon_Lock": lock_icon,
        "Icon_Tap": tap_icon,
        "Mask_Dark": lambda: small_bar("#000000A0", 64, 64, 0),
        "Count_BG": lambda: small_bar("#B8463C", 44, 36, 17),
        "Icon_Coin": coin_icon,
        "Icon_Space": space_icon,
        "Icon_Enemy": enemy_icon,
        "Icon_Upgrade": lambda: up_arrow("#4CD964"),
        "Icon_Shield": shield_icon,
        "Arrow_Toggle": toggle_arrow,
        "Arrow_Scroll": scroll_arrow,
        "Btn_Home": lambda: round_button("#3C6FA8", "home"),
        "Edge_Flash": edge_flash,
        "Icon_Clock": clock_icon,
        "Icon_Boost": lambda: up_arrow("#FF8A3D"),
        "Star_Icon": lambda: star_sprite("#F2C94C", 48),
        "Result_Star": lambda: star_sprite("#F2C94C", 128, "#8A5A14"),
        "Result_Victory": victory_emblem,
        "Result_Failed": defeat_emblem,
        "Result_Header": result_header,
        "Btn_Grey": lambda: button_back("#6E7682"),
        "Btn_Pause": pause_button,
        "Icon_Music": music_icon,
        "Icon_Sound": sound_icon,
        "Icon_Speed": speed_icon,
        "BattleMoveLine": move_line_tile,
    }
    for i in range(6):
        sprites["Item_Selected_%d" % i] = lambda i=i: selection_frame(i)
    return sprites


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", type=Path, default=Path(__file__).resolve().parent.parent / "assets")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    makers = dict(fixed_sprites())
    for name, kind in table_names(args.assets).items():
        if name in makers:
            continue
        if draw_table_sprite(name, kind) is None:
            sys.exit("no drawing for %s sprite %r: add one to tools/make_ui_sprites.py" % (kind, name))
        makers[name] = lambda name=name, kind=kind: draw_table_sprite(name, kind)

    out = args.assets / "Prefabs" / "Running" / "UI"
    stale = []
    for name in sorted(makers):
        data = makers[name]().save()
        if not write_or_check(out / (name + ".png"), data, args.check):
            stale.append(name)
    if stale:
        print("missing or stale sprites: " + ", ".join(stale))
        return 1
    if not args.check:
        print("wrote %d sprites to %s" % (len(makers), out))
    return 0


if __name__ == "__main__":
    sys.exit(main())

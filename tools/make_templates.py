#!/usr/bin/env python3
"""Makes the placeholder object templates, animation clips and animator controllers the game's
tables name, as text files under the asset root.

Sources: the tables in Infos/ (troop, troopeffect, troopclips, troopsound, effect, clips, fort,
support) and the reload sounds under Prefabs/Running/Audio/ (a reload clip lasts as long as the
unit's reload sound, which is the unit's reload pause).

Output, by the resource paths the game asks for:
  Prefabs/Running/Troops/   unit parts, wrecks, remains and construction sites
  Prefabs/Running/Scenes/   headquarters looks, fort looks, craters
  Prefabs/Running/Effects/  effects (particle systems, a few with meshes)
  Prefabs/Running/Clips/    animation clips
  AnimatorController/       TroopTankAC01-03, the controllers of the first, second, third part

Looks are small trees of primitive meshes (MeshRenderer) sized by the troop's radius, with the
muzzle at the table's fire positions. Every part that animates has an Animator on its root and
two animated nodes: "Body" (the whole part) and, for parts that fire, "Body/Mount/Weapon". Both
rest at the identity, under static nodes that place them, so one clip fits every size of unit.

    python3 tools/make_templates.py [--assets DIR] [--check]

--check writes nothing and exits 1 when a file is missing or differs from what would be made.
The output depends only on the tables and the sounds: a run always gives the same bytes.
"""

import argparse
import json
import math
import random
import sys
import wave
import zlib
from pathlib import Path
from generated_files import report, write_or_check

# --- tables ------------------------------------------------------------------------------


def table_rows(path):
    """Data rows (line 0 holds the column titles) as lists of stripped cells."""
    lines = path.read_text(encoding="utf-8").splitlines()[1:]
    return [[cell.strip() for cell in line.split(",")] for line in lines if line.strip()]


def hundredths(cell):
    return int(cell) / 100.0


class Tables:
    # troop.txt columns (0-based)
    FACTION, PRODUCE, PREFAB, PREFAB1, PREFAB2 = 8, 17, 18, 19, 20
    BROKEN, BROKEN1, BROKEN2, CRATER, WEAK, SMASH, RADIUS = 21, 22, 23, 24, 25, 26, 28
    EFFECT_ID, CLIPS_ID = 68, 71
    ENEMY_FACTION = "灰狼军团"

    def __init__(self, assets):
        infos = assets / "Infos"
        self.troops = table_rows(infos / "troop.txt")
        self.effects = {int(r[0]): r[1] for r in table_rows(infos / "effect.txt")}
        self.clips = {int(r[0]): r[1] for r in table_rows(infos / "clips.txt")}
        self.troop_clips = {int(r[0]): r for r in table_rows(infos / "troopclips.txt")}
        self.troop_effects = {int(r[0]): r for r in table_rows(infos / "troopeffect.txt")}
        self.troop_sounds = {int(r[0]): r for r in table_rows(infos / "troopsound.txt")}
        self.sounds = {int(r[0]): r[1] for r in table_rows(infos / "sound.txt")}
        self.forts = table_rows(infos / "fort.txt")
        self.supports = table_rows(infos / "support.txt")
        self.assets = assets

    def effect_position(self, troop, slot):
        """[x, y, z] of effect slot `slot` (0 Attack, 2 Bullet, ...) of the troop's effect record."""
        row = self.troop_effects[int(troop[self.EFFECT_ID])]
        start = 2 + 4 * slot
        return [hundredths(row[start + 1]), hundredths(row[start + 2]), hundredths(row[start + 3])]

    def reload_lengths(self):
        """Clip name -> seconds, for the clips in the troops' Reload slot: the length of each
        troop's reload sound. A clip shared by troops of different reload times is an error."""
        lengths = {}
        for troop_id, row in self.troop_clips.items():
            clip_id, sound_row = int(row[29]), self.troop_sounds.get(troop_id)
            if clip_id < 0 or sound_row is None or int(sound_row[-2]) < 0:
                continue
            sound = self.assets / "Prefabs/Running/Audio" / (self.sounds[int(sound_row[-2])] + ".wav")
            with wave.open(str(sound), "rb") as wav:
                seconds = round(wav.getnframes() / wav.getframerate(), 3)
            name = self.clips[clip_id]
            if lengths.setdefault(name, seconds) != seconds:
                raise SystemExit(f"reload clip {name} is shared by troops whose reload sounds differ in length")
        return lengths


# --- template nodes ----------------------------------------------------------------------


def node(name, position=None, rotation=None, scale=None, components=None, children=None):
    result = {"name": name}
    if position and any(position):
        result["position"] = position
    if rotation and any(rotation):
        result["rotation"] = rotation
    if scale and scale != [1, 1, 1]:
        result["scale"] = scale
    if components:
        result["components"] = components
    if children:
        result["children"] = children
    return result


def mesh(primitive, size, color, **extra):
    return {"type": "MeshRenderer", "primitive": primitive, "size": size, "color": color, **extra}


def shape(name, primitive, size, color, position=None, rotation=None, **extra):
    return node(name, position, rotation, components=[mesh(primitive, size, color, **extra)])


def barrel(name, diameter, length, color, front_z, y=0.0):
    """A cylinder lying along +z whose far end is at `front_z`."""
    return shape(name, "cylinder", [diameter, length, diameter], color, [0, y, front_z - length / 2], [90, 0, 0])


PALETTES = {
    "coalition": {"main": "#5B6B3A", "dark": "#3E4A28", "accent": "#C9B458", "metal": "#2F3133"},
    "wolf": {"main": "#5E6166", "dark": "#3C3E42", "accent": "#A8322D", "metal": "#2A2B2E"},
    "wreck": {"main": "#2E2B28", "dark": "#1E1C1A", "accent": "#3A2E26", "metal": "#1A1A1A"},
}


# --- unit looks --------------------------------------------------------------------------


class Part:
    """One visual part of a troop: who it belongs to and where it fires from."""

    def __init__(self, tables, troop, index, parts):
        self.name = troop[Tables.PREFAB + index]
        self.index = index  # 0 main (turret), 1 second (hull), 2 third (tracks)
        self.parts = parts  # how many parts the troop has
        self.kind = int(troop[1])
        self.radius = hundredths(troop[Tables.RADIUS])
        self.enemy = troop[Tables.FACTION] == Tables.ENEMY_FACTION
        self.attack = tables.effect_position(troop, 0)
        self.bullet = tables.effect_position(troop, 2)


def weapon_mount(pivot, weapon_children, rotation=None):
    """The static mount at `pivot` and the animated weapon below it (rest at the identity)."""
    return node("Mount", pivot, rotation, children=[node("Weapon", children=weapon_children)])


def markers(part):
    return [node("FirePoint", part.bullet), node("AttackPoint", part.attack)]


def infantry_body(part, colors):
    r, (_, ay, az) = part.radius, part.attack
    if "Rocket" in part.name:
        weapon = [barrel("Tube", 0.16, 1.1, colors["dark"], az)]
    elif "MG" in part.name:
        weapon = [barrel("Barrel", 0.08, 1.0, colors["metal"], az),
                  shape("Receiver", "box", [0.14, 0.16, 0.4], colors["metal"], [0, -0.02, az - 0.9])]
    else:
        weapon = [barrel("Barrel", 0.06, 0.8, colors["metal"], az)]
    return [
        shape("Legs", "box", [r * 0.8, 0.8, r * 0.45], colors["dark"], [0, 0.4, 0]),
        shape("Torso", "box", [r * 1.0, 0.65, r * 0.5], colors["main"], [0, 1.12, 0]),
        shape("Head", "sphere", [0.26, 0.26, 0.26], "#C89F7A", [0, 1.6, 0]),
        shape("Helmet", "sphere", [0.3, 0.16, 0.3], colors["dark"], [0, 1.7, 0]),
        weapon_mount([0, ay, 0], weapon),
    ]


def wheels(radius, length, width, diameter, color, count_per_side):
    result = []
    for side in (-1, 1):
        for i in range(count_per_side):
            z = -length / 2 + diameter / 2 + i * (length - diameter) / max(count_per_side - 1, 1)
            result.append(shape(f"Wheel{'L' if side < 0 else 'R'}{i}", "cylinder", [diameter, width, diameter],
                                color, [side * radius, diameter / 2, z], [0, 0, 90]))
    return result


def tracks(r, color, height):
    return [shape(f"Track{'L' if side < 0 else 'R'}", "box", [r * 0.32, height, r * 1.95], color,
                  [side * r * 0.52, height / 2, 0]) for side in (-1, 1)]


# Height of an anti-tank gun's drum; the gun's pedestal rises from it.
GUN_BASE_TOP = 0.45


def turret_height(part):
    return max(0.35, part.radius * 0.34)


def vehicle_body(part, colors):
    """A one-part vehicle: wheeled hull with its weapon on top."""
    r, (_, ay, az) = part.radius, part.attack
    top = ay - 0.45
    bottom = r * 0.3
    body = [shape("Hull", "box", [r * 1.25, top - bottom, r * 1.9], colors["main"], [0, (top + bottom) / 2, 0])]
    body += wheels(r * 0.62, r * 1.9, r * 0.22, r * 0.5, colors["metal"], 2)
    if "ATGM" in part.name:
        weapon = [shape("Launcher", "box", [r * 0.55, 0.35, r * 1.1], colors["dark"], [0, 0, az - r * 0.55])]
        weapon.append(barrel("Tube", 0.14, r * 1.1, colors["metal"], az, 0.2))
    else:
        weapon = [shape("Pintle", "cylinder", [0.14, 0.3, 0.14], colors["metal"], [0, -0.15, 0]),
                  barrel("Barrel", 0.08, 0.9, colors["metal"], az)]
    body.append(weapon_mount([0, ay, 0], weapon))
    return body


def turret_body(part, colors):
    r, (_, ay, az) = part.radius, part.attack
    height = turret_height(part)
    if part.kind == 3:  # an anti-tank gun: a shield instead of a turret
        pedestal = ay - GUN_BASE_TOP
        body = [shape("Shield", "box", [r * 0.9, height * 1.6, 0.12], colors["main"], [0, ay - 0.1, r * 0.2]),
                shape("Breech", "box", [0.35, 0.35, 0.7], colors["dark"], [0, ay, -0.1]),
                shape("Pedestal", "cylinder", [0.4, pedestal, 0.4], colors["dark"], [0, GUN_BASE_TOP + pedestal / 2, 0])]
        front = r * 0.2
    else:
        width, length = r * 0.95, r * 1.15
        body = [shape("Turret", "box", [width, height, length], colors["main"], [0, ay, -r * 0.1]),
                shape("Hatch", "cylinder", [r * 0.3, 0.08, r * 0.3], colors["dark"], [0, ay + height / 2, -r * 0.25])]
        front = length / 2 - r * 0.1
    diameter = max(0.08, r * 0.09)
    weapon = [barrel("Barrel", diameter, az - front, colors["metal"], az - front),
              shape("Muzzle", "cylinder", [diameter * 1.5, 0.2, diameter * 1.5], colors["metal"],
                    [0, 0, az - front - 0.1], [90, 0, 0])]
    body.append(weapon_mount([0, ay, front], weapon))
    return body


def hull_body(part, colors, turret_part):
    """The hull of a two- or three-part unit, below its turret (which sets its height)."""
    r = part.radius
    # the hull's top is the turret's bottom
    top = turret_part.attack[1] - turret_height(turret_part) / 2 if turret_part.kind != 3 else GUN_BASE_TOP
    if part.kind == 3:  # the gun's base: a low drum in sandbags
        return [shape("Base", "cylinder", [r * 1.2, top, r * 1.2], colors["dark"], [0, top / 2, 0]),
                shape("Sandbags", "ring", [r * 2.0, 0, r * 2.0], "#8C7B5A", [0, 0.02, 0], inner=0.8)]
    tracked = part.kind == 2
    bottom = r * (0.42 if tracked else 0.3)
    body = [shape("Hull", "box", [r * 1.15, top - bottom, r * 1.95], colors["main"], [0, (top + bottom) / 2, 0]),
            shape("Glacis", "box", [r * 1.1, 0.1, r * 0.5], colors["dark"], [0, top - 0.05, r * 0.85], [20, 0, 0])]
    if part.parts == 3:
        return body  # the tracks are the third part
    if tracked:
        body += tracks(r, colors["metal"], bottom + 0.1)
    else:
        body += wheels(r * 0.6, r * 1.95, r * 0.2, r * 0.46, colors["metal"], 3)
    return body


def tracks_body(part, colors):
    r = part.radius
    height = r * 0.42 + 0.1
    body = tracks(r, colors["metal"], height)
    body += wheels(r * 0.52, r * 1.9, r * 0.34, height * 0.8, colors["dark"], 4)
    return body


def bunker_body(part, colors):
    r, (_, ay, az) = part.radius, part.attack
    concrete = "#8A8778" if not part.enemy else "#75726A"
    body = [shape("Walls", "box", [r * 1.5, ay + 0.6, r * 1.5], concrete, [0, (ay + 0.6) / 2, 0]),
            shape("Roof", "box", [r * 1.7, 0.25, r * 1.7], colors["dark"], [0, ay + 0.72, 0]),
            shape("Slit", "box", [r * 0.9, 0.2, 0.1], "#1A1A1A", [0, ay, r * 0.75])]
    body.append(weapon_mount([0, ay, r * 0.75], [barrel("Barrel", 0.1, az - r * 0.75 + 0.3, colors["metal"],
                                                         az - r * 0.75)]))
    return body


def part_body(part, colors, turret_part=None):
    if part.kind == 0:
        return infantry_body(part, colors)
    if part.kind == 3 and part.parts == 1:
        return bunker_body(part, colors)
    if part.parts == 1:
        return vehicle_body(part, colors)
    if part.index == 0:
        return turret_body(part, colors)
    if part.index == 1:
        return hull_body(part, colors, turret_part)
    return tracks_body(part, colors)


def unit_part(part, turret_part):
    """The template of a live part: Animator of its part's controller, Body, markers."""
    colors = PALETTES["wolf" if part.enemy else "coalition"]
    animator = {"type": "Animator", "controller": f"AnimatorController/TroopTankAC0{part.index + 1}"}
    children = [node("Body", children=part_body(part, colors, turret_part))]
    if part.index == 0 and part.kind != 100:
        children += markers(part)
    return node(part.name, components=[animator], children=children)


def broken_part(name, part, turret_part, rng):
    """A wreck: the part's shapes, burnt, knocked askew; no animator, no markers."""
    body = part_body(part, PALETTES["wreck"], turret_part)
    for child in body:
        if child["name"] == "Mount":  # the weapon droops
            child["rotation"] = [14, 0, 0]
    tilt = [round(rng.uniform(-6, 6), 1), round(rng.uniform(-10, 10), 1), round(rng.uniform(-6, 6), 1)]
    return node(name, children=[node("Body", [0, -0.05, 0], tilt, children=body)])


def debris(name, radius, colors, rng, pieces, flat_height):
    """Scattered low pieces within `radius`: remains, rubble, scrap."""
    children = []
    for i in range(pieces):
        angle, distance = rng.uniform(0, 2 * math.pi), radius * math.sqrt(rng.uniform(0, 1))
        size = [round(rng.uniform(0.2, 0.5) * radius, 2), round(rng.uniform(0.4, 1.0) * flat_height, 2),
                round(rng.uniform(0.2, 0.5) * radius, 2)]
        position = [round(math.cos(angle) * distance, 2), round(size[1] / 2, 2), round(math.sin(angle) * distance, 2)]
        children.append(shape(f"Piece{i}", "box", size, colors[i % len(colors)], position,
                              [0, round(rng.uniform(0, 360), 1), round(rng.uniform(-15, 15), 1)]))
    scorch = shape("Scorch", "disc", [radius * 2.2, 0, radius * 2.2], "#1B1A18C0", [0, 0.01, 0])
    return node(name, children=[scorch] + children)


def construction_site(name, radius):
    pole = "#C9A227"
    children = [shape("Pad", "box", [radius * 1.8, 0.1, radius * 1.8], "#8C8676", [0, 0.05, 0]),
                shape("Crate", "box", [radius * 0.5, radius * 0.4, radius * 0.5], "#7A5A34",
                      [radius * 0.35, radius * 0.2 + 0.1, -radius * 0.3])]
    for i, (x, z) in enumerate([(-1, -1), (-1, 1), (1, -1), (1, 1)]):
        children.append(shape(f"Pole{i}", "cylinder", [0.1, radius * 1.2, 0.1], pole,
                              [x * radius * 0.8, radius * 0.6 + 0.1, z * radius * 0.8]))
    children.append(shape("Tape", "ring", [radius * 2.2, 0, radius * 2.2], "#E0C020", [0, 0.12, 0], inner=0.94))
    return node(name, children=children)


def crater(name, radius):
    return node(name, children=[
        shape("Pit", "disc", [radius * 2, 0, radius * 2], "#2B241D"),
        shape("Rim", "ring", [radius * 2.4, 0, radius * 2.4], "#5A4A38", [0, 0.02, 0], inner=0.8),
    ])


# --- headquarters and forts --------------------------------------------------------------


def hq(name, radius, state, rng):
    colors = PALETTES["coalition"]
    wall = {"intact": "#9A9280", "damaged": "#6E675A", "ruined": "#4A453D"}[state]
    if state == "ruined":
        return debris(name, radius, [wall, "#3A3631", colors["dark"]], rng, 14, 1.2)
    body = [shape("Block", "box", [radius * 1.4, 3.0, radius * 1.0], wall, [0, 1.5, 0]),
            shape("Roof", "box", [radius * 1.5, 0.3, radius * 1.1], colors["dark"], [0, 3.15, 0]),
            shape("Door", "box", [1.4, 1.8, 0.1], "#3A2E22", [0, 0.9, radius * 0.5 + 0.05]),
            shape("Pole", "cylinder", [0.12, 5.0, 0.12], "#B0B0B0", [radius * 0.55, 5.8, -radius * 0.3]),
            shape("Flag", "box", [1.2, 0.7, 0.04], "#3B6FB6", [radius * 0.55 + 0.62, 7.9, -radius * 0.3])]
    if state == "intact":
        body += [shape("Tower", "box", [radius * 0.4, 2.2, radius * 0.4], wall, [-radius * 0.4, 4.4, -radius * 0.2]),
                 shape("Antenna", "cylinder", [0.08, 3.0, 0.08], "#B0B0B0", [-radius * 0.4, 7.0, -radius * 0.2])]
    else:
        body += [shape("Tower", "box", [radius * 0.4, 1.0, radius * 0.4], wall, [-radius * 0.4, 3.8, -radius * 0.2],
                       [0, 0, 8]),
                 shape("Antenna", "cylinder", [0.08, 3.0, 0.08], "#8A8A8A", [-radius * 0.1, 4.6, -radius * 0.2],
                       [0, 0, 55]),
                 shape("Breach", "box", [radius * 0.5, 1.2, 0.12], "#1E1C1A", [radius * 0.3, 1.8, radius * 0.5 + 0.02])]
    return node(name, components=[{"type": "Animator", "controller": "AnimatorController/TroopTankAC01"}],
                children=[node("Body", children=body)])


def fort(name, radius, held):
    flag = "#3B6FB6" if held else "#9A9A9A"
    stone, wood = "#8A8778", "#7A5A34"
    if "Outpost" in name:
        pieces = [shape("Sandbags", "ring", [radius * 2, 0, radius * 2], "#8C7B5A", [0, 0.02, 0], inner=0.75),
                  shape("Tower", "box", [1.2, 3.0, 1.2], wood, [0, 1.5, 0])]
    elif "Depot" in name:
        pieces = [shape("Tent", "cone", [radius * 1.4, 2.2, radius * 1.4], "#6B6B4A", [0, 1.1, 0]),
                  shape("Crates", "box", [1.2, 1.0, 1.2], wood, [radius * 0.7, 0.5, radius * 0.5]),
                  shape("Drums", "cylinder", [0.7, 1.0, 0.7], "#4A5A3A", [-radius * 0.7, 0.5, radius * 0.4])]
    elif "Radio" in name:
        pieces = [shape("Hut", "box", [2.4, 2.0, 2.0], stone, [0, 1.0, 0]),
                  shape("Mast", "cylinder", [0.12, 6.0, 0.12], "#B0B0B0", [1.0, 3.0, -0.6]),
                  shape("Dish", "disc", [1.2, 0, 1.2], "#C8C8C8", [0, 2.3, 0.4], [60, 0, 0])]
    else:  # observation post
        pieces = [shape("Legs", "box", [1.6, 4.0, 1.6], wood, [0, 2.0, 0]),
                  shape("Platform", "box", [2.6, 0.25, 2.6], wood, [0, 4.1, 0]),
                  shape("Roof", "cone", [2.8, 1.0, 2.8], "#5A4A38", [0, 5.2, 0])]
    pieces += [shape("FlagPole", "cylinder", [0.08, 3.0, 0.08], "#B0B0B0", [-radius * 0.8, 1.5, -radius * 0.8]),
               shape("Flag", "box", [0.9, 0.55, 0.04], flag, [-radius * 0.8 + 0.47, 2.7, -radius * 0.8])]
    return node(name, children=pieces)


# --- effects -----------------------------------------------------------------------------


PARTICLE_DEFAULTS = {"looping": True, "gravity": 0.0, "radius": 0.0, "blend": "alpha"}


def particles(**settings):
    """A ParticleSystem entry; settings equal to the component's defaults are left out."""
    return {"type": "ParticleSystem",
            **{key: value for key, value in settings.items() if PARTICLE_DEFAULTS.get(key, None) != value}}


def burst(count, lifetime, speed, size, color, spread=30, direction=(0, 1, 0), gravity=0.0, blend="alpha",
          duration=0.5, radius=0.0):
    """A one-shot puff: everything leaves at the start."""
    return particles(duration=duration, looping=False, rate=0, bursts=[[0, count]], maxParticles=count,
                     lifetime=lifetime, speed=speed, size=size, color=color, spread=spread, direction=list(direction),
                     gravity=gravity, blend=blend, radius=radius)


def stream(rate, lifetime, speed, size, color, spread=20, direction=(0, 1, 0), gravity=0.0, blend="alpha",
           radius=0.0, looping=True, duration=1.0):
    """A steady flow while the effect lives."""
    most = int(math.ceil(rate * lifetime[1] if isinstance(lifetime, list) else rate * lifetime)) + 2
    return particles(duration=duration, looping=looping, rate=rate, maxParticles=most, lifetime=lifetime,
                     speed=speed, size=size, color=color, spread=spread, direction=list(direction),
                     gravity=gravity, blend=blend, radius=radius)


FLASH = ["#FFE9A0FF", "#FF8A2000"]
FIRE = ["#FFC040E0", "#C0300000"]
SMOKE = ["#5A5A5AB0", "#30303000"]
DUST = ["#9C8A6AB0", "#9C8A6A00"]
FORWARD = (0, 0, 1)


def explosion(scale):
    return [node("Flash", components=[burst(int(8 * scale), [0.2, 0.4], [2 * scale, 5 * scale], [scale, 0.2 * scale],
                                            FLASH, spread=180, blend="additive")]),
            node("Smoke", components=[burst(int(6 * scale), [1.0, 1.8], [0.5, 1.5 * scale], [0.8 * scale, 2 * scale],
                                            SMOKE, spread=60, duration=1.0)]),
            node("Debris", components=[burst(int(6 * scale), [0.6, 1.2], [3, 6 * scale], 0.12 * scale,
                                             ["#3A3026FF", "#3A302680"], spread=50, gravity=9.8)])]


def muzzle(scale):
    return node("Fx", components=[burst(int(4 + 4 * scale), [0.06, 0.14], [2, 6 * scale],
                                        [0.35 * scale, 0.05], FLASH, spread=18, direction=FORWARD,
                                        blend="additive", duration=0.15)],
                children=[node("Smoke", components=[burst(3, [0.4, 0.8], [0.5, 1.5], [0.2 * scale, 0.6 * scale],
                                                          SMOKE, spread=25, direction=FORWARD)])])


def projectile(length, width, color, trail):
    # The capsule stands along y; turned to lie along z, the way the projectile flies.
    children = [shape("Tracer", "capsule", [width, length, width], color, rotation=[90, 0, 0])]
    if trail:
        children.append(node("Trail", components=[stream(40, [0.3, 0.6], [0.1, 0.3], [0.15, 0.5], SMOKE,
                                                         spread=10, direction=(0, 0, -1))]))
    return children


def ring_marker(diameter, color, particle_color):
    return [shape("Ring", "ring", [diameter, 0, diameter], color, [0, 0.05, 0], inner=0.92),
            node("Glow", components=[stream(6, [0.8, 1.2], [0.2, 0.5], [0.2, 0.05], particle_color,
                                            radius=diameter / 2, spread=10, blend="additive")])]


def tap_ripple(dots=32, start=0.4, end=3.0, seconds=0.45):
    """The tap marker: a ring of dots that runs out from the tapped point and fades, over a soft
    flash that swells and fades with it. Each dot is a one-particle burst of its own, sent
    straight outward, so together they stay a circle (a single system would spray a dome)."""
    color = ["#E0FFE8E0", "#40E06000"]
    ring = []
    for index in range(dots):
        angle = 2 * math.pi * index / dots
        outward = [math.sin(angle), 0, math.cos(angle)]
        ring.append(node(f"Dot{index:02d}", [start * outward[0], 0.05, start * outward[2]], components=[
            burst(1, seconds, (end - start) / seconds, [0.8, 0.5], color, spread=0, direction=outward,
                  blend="additive")]))
    flash = node("Flash", [0, 0.05, 0], components=[burst(1, seconds * 0.9, 0, [1.0, 1.4 * end],
                                                          ["#FFFFFF60", "#A0FFB000"], spread=0,
                                                          blend="additive")])
    return [flash] + ring


def effect(name, tables):
    """The children (and root components) of effect `name`; None for an unknown name."""
    scales = {"_S": 0.8, "_M": 1.4, "_L": 2.2}
    if name.startswith("Fx_Muzzle_"):
        scale = {"Rifle": 0.6, "MG": 0.7, "Cannon_S": 1.2, "Cannon_L": 1.8, "Rocket": 1.2, "Missile": 1.3}[name[10:]]
        return [], [muzzle(scale)]
    if name.startswith(("Fx_Bullet_", "Fx_Shell_", "Fx_Rocket", "Fx_Missile")):
        red = name.endswith("_Red")
        color = "#FF5040" if red else "#FFE070"
        if name.startswith("Fx_Bullet_"):
            return [], projectile(0.7, 0.06, color, False)
        if name.startswith("Fx_Shell_"):
            large = "_L" in name
            return [], projectile(0.8 if large else 0.6, 0.16 if large else 0.12, color, False)
        return [], projectile(0.9, 0.18, "#D0D0C8", True)
    if name in ("Fx_Hit_Dirt", "Fx_Hit_Spark", "Fx_Hit_Concrete"):
        look = {"Fx_Hit_Dirt": (DUST, "alpha", 9.8, 0.3), "Fx_Hit_Spark": (FLASH, "additive", 6.0, 0.08),
                "Fx_Hit_Concrete": (["#B0ADA0C0", "#B0ADA000"], "alpha", 4.0, 0.25)}[name]
        return [burst(10, [0.3, 0.7], [2, 5], [look[3], look[3] * 2], look[0], spread=50, direction=FORWARD,
                      gravity=look[2], blend=look[1])], []
    if name.startswith("Fx_Explosion_"):
        return [], explosion(scales[name[-2:]])
    if name == "Fx_Artillery_Blast":
        return [], explosion(2.0)
    if name == "Fx_Heavy_Shell_Blast":
        return [], explosion(3.0)
    if name == "Fx_Dust_Fall":
        return [burst(8, [0.6, 1.2], [0.3, 1.0], [0.3, 0.9], DUST, spread=80, radius=0.3, duration=1.0)], []
    if name in ("Fx_Vehicle_Burst", "Fx_Tank_Burst"):
        return [], explosion(1.8 if name == "Fx_Vehicle_Burst" else 2.4)
    if name == "Fx_Building_Collapse":
        return [], [node("Dust", components=[burst(24, [1.5, 2.5], [0.5, 2.0], [1.0, 3.0], DUST, spread=85,
                                                   radius=1.5, duration=1.5)])] + explosion(1.2)[2:]
    if name in ("Fx_Wreck_Fire", "Fx_HQ_Fire"):
        big = 2.5 if name == "Fx_HQ_Fire" else 1.0
        return [stream(14 * big, [0.4, 0.8], [0.8, 1.6], [0.6 * big, 0.1], FIRE, spread=15, blend="additive",
                       radius=0.4 * big)], [node("Smoke", [0, 0.6 * big, 0], components=[
                           stream(5 * big, [1.5, 2.5], [0.8, 1.4], [0.5 * big, 1.8 * big], SMOKE, spread=12)])]
    if name == "Fx_Wreck_Smoke":
        return [stream(4, [2.0, 3.0], [0.5, 1.0], [0.6, 2.2], SMOKE, spread=10, radius=0.5)], []
    if name.startswith("Fx_Dust_Trail_"):
        size = 1.0 if name.endswith("_S") else 1.6
        return [stream(10, [0.5, 1.0], [0.3, 0.8], [0.3 * size, 1.0 * size], DUST, spread=35,
                       direction=(0, 0.5, -1), radius=0.3 * size)], []
    if name == "Fx_LevelUp":
        return [burst(16, [0.8, 1.2], [1.0, 2.0], [0.25, 0.05], ["#FFE070FF", "#FFB00000"], spread=20,
                      blend="additive", radius=0.6, duration=1.0)], [
                          shape("Ring", "ring", [1.6, 0, 1.6], "#FFE070C0", [0, 0.1, 0], inner=0.85)]
    if name == "Fx_Build_Done":
        return [burst(14, [0.6, 1.0], [1.0, 2.5], [0.3, 0.6], DUST, spread=70, radius=1.0)], [
            node("Sparkle", components=[burst(10, [0.5, 0.9], [1.5, 3.0], [0.15, 0.02], FLASH, spread=30,
                                              blend="additive")])]
    if name == "Fx_HQ_Explosion":
        return [], explosion(3.5)
    if name == "Fx_Fort_Scope":
        scope = max(hundredths(row[7]) for row in tables.forts)
        return [], ring_marker(scope * 2, "#FFFFFF80", ["#FFFFFF80", "#FFFFFF00"])
    if name == "Fx_Fort_Capture":
        return [burst(30, [0.8, 1.4], [2.0, 4.0], [0.4, 0.05], ["#80C0FFFF", "#3B6FB600"], spread=75,
                      blend="additive", radius=1.0, duration=1.0)], []
    if name == "Fx_Fort_Flag":
        return [], [shape("Pole", "cylinder", [0.1, 4.0, 0.1], "#D0D0D0", [0, 2.0, 0]),
                    shape("Banner", "box", [1.4, 0.8, 0.04], "#3B6FB6", [0.72, 3.5, 0]),
                    node("Glow", [0, 3.6, 0], components=[stream(3, [0.8, 1.2], [0.2, 0.4], [0.3, 0.05],
                                                                ["#80C0FF80", "#80C0FF00"], blend="additive")])]
    if name == "Fx_Support_Target":
        scope = max(hundredths(row[13]) for row in tables.supports if int(row[2]) == 7)
        return [], ring_marker(scope * 2, "#FF4030A0", ["#FF403080", "#FF403000"])
    if name == "Fx_Shield_Base":
        return [], [shape("Dome", "sphere", [12, 8, 12], "#60A0FF40", [0, 1.5, 0]),
                    node("Sparkle", components=[stream(12, [0.6, 1.0], [0.3, 0.8], [0.2, 0.05],
                                                       ["#A0D0FFC0", "#A0D0FF00"], blend="additive", radius=5.5)])]
    if name == "FXN_UI_Click_01":
        return [], tap_ripple()
    if name == "FXN_UI_ClickStay_01":
        return [], [shape("Ring", "ring", [1.6, 0, 1.6], "#40E060C0", [0, 0.02, 0], inner=0.8),
                    shape("Arrow", "cone", [0.5, 0.7, 0.5], "#40E060", [0, 1.0, 0], [180, 0, 0]),
                    node("Glow", components=[stream(5, [0.6, 1.0], [0.3, 0.6], [0.2, 0.05],
                                                    ["#40E06080", "#40E06000"], blend="additive", radius=0.7)])]
    return None


# --- clips and controllers ---------------------------------------------------------------

BODY = "Body"
WEAPON = "Body/Mount/Weapon"
CONTROLLER_SLOTS = ["Blank", "Attack", "Hit", "Dead", "UpWeapon", "DownWeapon"]


def track(path, prop, *keys):
    return {"path": path, "property": prop, "keys": [[t, v] for t, v in keys]}


def still(path, prop, value, length):
    return track(path, prop, (0, value), (length, value))


def idle(length, lift):
    return [track(BODY, "position", (0, [0, 0, 0]), (length / 2, [0, lift, 0]), (length, [0, 0, 0]))]


def recoil(length, kick, body_kick):
    tracks_ = [track(WEAPON, "position", (0, [0, 0, 0]), (0.05, [0, 0, -kick]), (length, [0, 0, 0]))]
    if body_kick:
        tracks_.append(track(BODY, "position", (0, [0, 0, 0]), (0.06, [0, 0, -body_kick]), (length, [0, 0, 0])))
    return tracks_


def shake(length, amount):
    steps = [(round(i * length / 6, 3), [amount * (1 if i % 2 else -1) if 0 < i < 6 else 0, 0, 0]) for i in range(7)]
    return [track(BODY, "position", *steps)]


def topple(length, angle, hop, sink=0.0):
    """The part jumps or falls over and comes to rest."""
    return [track(BODY, "rotation", (0, [0, 0, 0]), (length * 0.6, [angle[0], 0, angle[1]]),
                  (length, [angle[0], 0, angle[1]])),
            track(BODY, "position", (0, [0, 0, 0]), (length * 0.3, [0, hop, 0]), (length * 0.7, [0, -sink, 0]),
                  (length, [0, -sink, 0]))]


def collapse(length, squash):
    return [track(BODY, "scale", (0, [1, 1, 1]), (length * 0.8, [1.05, squash, 1.05]), (length, [1.05, squash, 1.05]))]


def weapon_turn(length, start, end):
    return [track(WEAPON, "rotation", (0, [start, 0, 0]), (length, [end, 0, 0]))]


def prone_move(length, lift):
    return [still(BODY, "rotation", [88, 0, 0], length),
            track(BODY, "position", (0, [0, 0.15, 0]), (length / 2, [0, 0.15 + lift, 0]), (length, [0, 0.15, 0]))]


def sway(length, angle):
    return [track(BODY, "rotation", (0, [0, 0, 0]), (length / 4, [0, 0, angle]), (length * 3 / 4, [0, 0, -angle]),
                  (length, [0, 0, 0]))]


def clip_recipe(name, reload_lengths):
    """(length, loop, tracks) of clip `name`; None for an unknown name."""
    recipes = {
        # infantry
        "Inf_Idle": (2.0, True, idle(2.0, 0.02)), "Inf_AimIdle": (2.0, True, idle(2.0, 0.01)),
        "Inf_AimIdle_Launcher": (2.0, True, idle(2.0, 0.01)), "Inf_AimIdle_MG": (2.0, True, idle(2.0, 0.01)),
        "Inf_Shoot": (0.3, False, recoil(0.3, 0.06, 0.02)), "Inf_Shoot_MG": (0.4, False, recoil(0.4, 0.05, 0.0)),
        "Inf_Shoot_Launcher": (0.6, False, recoil(0.6, 0.15, 0.05)),
        "Inf_Hit": (0.3, False, shake(0.3, 0.04)),
        "Inf_Death": (1.2, False, topple(1.2, (-88, 0), 0.1)), "Inf_ProneDeath": (1.2, False, topple(1.2, (88, 10), 0)),
        "Inf_BlastDeath": (1.5, False, topple(1.5, (-92, 20), 0.8)),
        "Inf_WeaponUp": (0.4, False, weapon_turn(0.4, 35, 0)), "Inf_WeaponDown": (0.4, False, weapon_turn(0.4, 0, 35)),
        "Inf_Walk": (0.8, True, idle(0.8, 0.05)), "Inf_WalkBack": (0.9, True, idle(0.9, 0.04)),
        "Inf_StrafeLeft": (0.8, True, sway(0.8, 4)), "Inf_StrafeRight": (0.8, True, sway(0.8, -4)),
        "Inf_Run": (0.6, True, idle(0.6, 0.08)), "Inf_RunBack": (0.7, True, idle(0.7, 0.06)),
        "Inf_RunLeft": (0.6, True, sway(0.6, 6)), "Inf_RunRight": (0.6, True, sway(0.6, -6)),
        "Inf_Fall": (0.8, False, topple(0.8, (88, 0), 0, -0.15)), "Inf_Rise": (0.8, False, [
            track(BODY, "rotation", (0, [88, 0, 0]), (0.8, [0, 0, 0])),
            track(BODY, "position", (0, [0, 0.15, 0]), (0.8, [0, 0, 0]))]),
        "Inf_Crawl": (1.2, True, prone_move(1.2, 0.03)), "Inf_ProneShoot": (0.4, False, prone_move(0.4, 0.0)),
        "Inf_ProneReload": (2.0, False, prone_move(2.0, 0.0)),
        # one-part vehicles
        "Veh_Idle": (1.0, True, idle(1.0, 0.015)), "Veh_Fire": (0.4, False, recoil(0.4, 0.12, 0.03)),
        "Veh_HitShake": (0.3, False, shake(0.3, 0.06)), "Veh_Death": (1.5, False, topple(1.5, (-12, 9), 0.7, 0.05)),
        "Veh_Launcher_Up": (0.8, False, weapon_turn(0.8, 0, -25)),
        "Veh_Launcher_Down": (0.8, False, weapon_turn(0.8, -25, 0)),
        # turrets, hulls, tracks
        "Turret_Idle": (2.0, True, []),
        "Turret_Recoil_S": (0.5, False, recoil(0.5, 0.25, 0.04)), "Turret_Recoil_L": (0.8, False, recoil(0.8, 0.45, 0.08)),
        "Turret_HitShake": (0.3, False, shake(0.3, 0.06)),
        "Turret_Death": (1.5, False, topple(1.5, (-15, 10), 1.2, 0.1)),
        "Hull_Idle": (1.0, True, idle(1.0, 0.015)),
        "Hull_Recoil": (0.5, False, [track(BODY, "rotation", (0, [0, 0, 0]), (0.08, [-2, 0, 0]), (0.5, [0, 0, 0]))]),
        "Hull_HitShake": (0.3, False, shake(0.3, 0.05)), "Hull_Death": (1.5, False, topple(1.5, (3, -4), 0.3, 0.15)),
        "Track_Idle": (1.0, True, idle(1.0, 0.01)), "Track_Death": (1.0, False, topple(1.0, (0, 3), 0.0, 0.1)),
        # defence buildings
        "Bunker_Idle": (2.0, True, []),
        "Bunker_Fire": (0.3, False, recoil(0.3, 0.1, 0.0)), "Bunker_HitShake": (0.3, False, shake(0.3, 0.03)),
        "Bunker_Collapse": (2.0, False, collapse(2.0, 0.35)),
        "Gun_Idle": (2.0, True, []),
        "Gun_Recoil": (0.6, False, recoil(0.6, 0.4, 0.05)), "Gun_HitShake": (0.3, False, shake(0.3, 0.05)),
        "Gun_Collapse": (1.5, False, topple(1.5, (8, 25), 0.2, 0.1)),
        "GunBase_Idle": (2.0, True, []),
        "GunBase_Collapse": (1.5, False, collapse(1.5, 0.5)),
        # headquarters
        "HQ_Idle": (2.0, True, []), "HQ_HitShake": (0.4, False, shake(0.4, 0.08)),
    }
    for reload_name in ("Inf_Reload", "Inf_Reload_Launcher", "Inf_Reload_MG"):
        length = reload_lengths.get(reload_name, 2.0)
        recipes[reload_name] = (length, False, [
            track(WEAPON, "rotation", (0, [0, 0, 0]), (length * 0.2, [35, 0, 0]), (length * 0.8, [35, 0, 0]),
                  (length, [0, 0, 0]))])
    return recipes.get(name)


def controller():
    """The same states for every part: a shot, a hit or a weapon change plays once and the part
    rests; a death holds its last pose until the wreck replaces the part."""
    states = [{"name": "Blank", "slot": "Blank"}, {"name": "Idle", "slot": "Blank"},
              {"name": "Move", "slot": "Blank"}, {"name": "Attack", "slot": "Attack", "next": "Blank"},
              {"name": "Hit", "slot": "Hit", "next": "Blank"}, {"name": "Dead", "slot": "Dead"},
              {"name": "UpWeapon", "slot": "UpWeapon", "next": "Blank"},
              {"name": "DownWeapon", "slot": "DownWeapon", "next": "Blank"}]
    return {"slots": {slot: "" for slot in CONTROLLER_SLOTS}, "default": "Blank", "states": states}


# --- collecting everything ---------------------------------------------------------------

TROOPS, SCENES, EFFECTS = "Prefabs/Running/Troops/", "Prefabs/Running/Scenes/", "Prefabs/Running/Effects/"
# Named by the game code, not by a table: the tap marker and the move-order destination marker.
FIXED_EFFECTS = ["FXN_UI_Click_01", "FXN_UI_ClickStay_01"]


def rng_for(name):
    return random.Random(zlib.crc32(name.encode("utf-8")))


def troop_assets(tables, files):
    parts, radius_of = {}, {}

    def note(name, radius):
        if name:
            radius_of[name] = max(radius_of.get(name, 0.0), radius)

    for troop in tables.troops:
        radius = hundredths(troop[Tables.RADIUS])
        names = [troop[Tables.PREFAB + i] for i in range(3)]
        count = sum(1 for n in names if n)
        looks = [Part(tables, troop, i, count) for i in range(count)]
        for look in looks:
            parts.setdefault(look.name, (look, looks[0]))
        for column in (Tables.BROKEN, Tables.BROKEN1, Tables.BROKEN2, Tables.CRATER, Tables.SMASH, Tables.PRODUCE,
                       Tables.WEAK):
            note(troop[column], radius)
    headquarters = {t[Tables.PREFAB] for t in tables.troops if int(t[1]) == 100}
    for name, (look, turret) in parts.items():
        folder = SCENES if name in headquarters else TROOPS
        files[folder + name] = hq(name, look.radius, "intact", rng_for(name)) if name in headquarters else \
            unit_part(look, turret)
    for troop in tables.troops:
        for index, column in enumerate((Tables.BROKEN, Tables.BROKEN1, Tables.BROKEN2)):
            name = troop[column]
            if name and TROOPS + name not in files:
                look, turret = parts[troop[Tables.PREFAB + index]]
                files[TROOPS + name] = broken_part(name, look, turret, rng_for(name))
        if int(troop[1]) == 100:
            files[SCENES + troop[Tables.WEAK]] = hq(troop[Tables.WEAK], hundredths(troop[Tables.RADIUS]), "damaged",
                                                    rng_for(troop[Tables.WEAK]))
            files[SCENES + troop[Tables.SMASH]] = hq(troop[Tables.SMASH], hundredths(troop[Tables.RADIUS]), "ruined",
                                                     rng_for(troop[Tables.SMASH]))
            continue
        smash, site, hole = troop[Tables.SMASH], troop[Tables.PRODUCE], troop[Tables.CRATER]
        if smash:
            colors = ["#2E2B28", "#4A453D", "#1E1C1A"] if not smash.startswith("Inf") else ["#3E4A28", "#5A4A38"]
            files[TROOPS + smash] = debris(smash, radius_of[smash] * 0.8, colors, rng_for(smash),
                                           4 if smash.startswith("Inf") else 9, 0.3 if smash.startswith("Inf") else 0.6)
        if site:
            files[TROOPS + site] = construction_site(site, radius_of[site])
        if hole:
            files[SCENES + hole] = crater(hole, radius_of[hole] * 0.6)
    shell_craters = {}
    for support in tables.supports:
        if support[22]:  # a shell's crater, the size of the largest damage radius it marks
            shell_craters[support[22]] = max(shell_craters.get(support[22], 1.0), float(int(support[17]) // 100))
    for name, radius in shell_craters.items():
        files[SCENES + name] = crater(name, radius)


def scene_assets(tables, files):
    for row in tables.forts:
        radius = hundredths(row[6])
        files[SCENES + row[2]] = fort(row[2], radius, False)
        files[SCENES + row[3]] = fort(row[3], radius, True)


def effect_assets(tables, files):
    for name in sorted(set(tables.effects.values()) | set(FIXED_EFFECTS)):
        if not name:
            continue
        made = effect(name, tables)
        if made is None:
            raise SystemExit(f"no recipe for the effect {name!r}; add one to {Path(__file__).name}")
        components, children = made
        files[EFFECTS + name] = node(name, components=components, children=children)


def clip_assets(tables, files):
    reload_lengths = tables.reload_lengths()
    for name in sorted(set(tables.clips.values())):
        recipe = clip_recipe(name, reload_lengths)
        if recipe is None:
            raise SystemExit(f"no recipe for the clip {name!r}; add one to {Path(__file__).name}")
        length, loop, tracks_ = recipe
        files["Prefabs/Running/Clips/" + name] = {"length": length, "loop": loop, "tracks": tracks_}
    for index in (1, 2, 3):
        files[f"AnimatorController/TroopTankAC0{index}"] = controller()


def extension(relative):
    if relative.startswith("Prefabs/Running/Clips/"):
        return ".clip.json"
    if relative.startswith("AnimatorController/"):
        return ".controller.json"
    return ".prefab.json"


# --- text --------------------------------------------------------------------------------


def tidy(value):
    """Rounds floats to millimetres and writes whole numbers without a point."""
    if isinstance(value, float):
        value = round(value, 3)
        return int(value) if value == int(value) else value
    if isinstance(value, list):
        return [tidy(v) for v in value]
    if isinstance(value, dict):
        return {k: tidy(v) for k, v in value.items()}
    return value


def render(value, indent=0, lead=0, width=110):
    """JSON with short values on one line and long ones broken over indented lines; `lead` is
    what stands before the value on its first line (a key)."""
    flat = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if indent + lead + len(flat) <= width or not isinstance(value, (list, dict)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = []
        for key, item in value.items():
            prefix = json.dumps(key, ensure_ascii=False) + ": "
            items.append(pad + prefix + render(item, indent + 2, len(prefix), width))
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + render(item, indent + 2, 0, width) for item in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    root = Path(__file__).resolve().parent.parent
    parser.add_argument("--assets", type=Path, default=root / "assets", help="asset root (default: assets/)")
    parser.add_argument("--check", action="store_true", help="only compare with the files present")
    args = parser.parse_args()

    tables = Tables(args.assets)
    files = {}
    troop_assets(tables, files)
    scene_assets(tables, files)
    effect_assets(tables, files)
    clip_assets(tables, files)

    problems, total = [], 0
    for relative, content in sorted(files.items()):
        data = (render(tidy(content)) + "\n").encode("utf-8")
        total += len(data)
        if not write_or_check(args.assets / (relative + extension(relative)), data, args.check):
            problems.append(f"{relative}: missing or out of date")
    return report(problems, args.check, f"{len(files)} files, {total / 1e3:.0f} kB")


if __name__ == "__main__":
    sys.exit(main())

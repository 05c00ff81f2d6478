#!/usr/bin/env python3
"""Writes the home scene Scenes/Home.scene.json: the player's base that the home screen shows
behind its panel, and the home camera that pans, zooms and glides over it.

The base is laid out below as code with the map builder's pieces (tools/make_maps.py): a walled
compound with its headquarters, a parade ground with a squad drawn up, a vehicle park, hangars,
barracks, a depot, watchtowers and the gate with its defences, farmland and woods around it.
The units and the headquarters are the game's own looks: the templates that the troop table
names for the player's side (Infos/troop.txt), copied in without their animators, so the base
shows the very vehicles the player commands. Only the ground has a collider: the home camera
measures its distance to it.

    python3 tools/make_home.py [--assets DIR] [--check]

--check writes nothing and exits 1 when the scene is missing or differs from what would be
made. The output depends only on the script, the troop table and the unit templates.
"""

import argparse
import json
import math
import sys
from pathlib import Path

from generated_files import report, write_or_check
from make_maps import (CRATE, GRASS, GRASS_LIGHT, HAY, HEDGE, IRON, MEADOW, PINE, PLASTER, PLASTER_GREY,
                       ROAD, ROOF_BROWN, ROOF_RED, ROOF_SLATE, SANDBAG, STONE, STONE_DARK, STUBBLE, TRACK,
                       TREE, TRUNK, WHEAT, WHEAT_RIPE, Rect, dump_scene, field, group, node, patch, renderer,
                       road, vec)

SCENE = "Home"
GRAVEL = "#A39679"
CONCRETE = "#9A9A92"
CONCRETE_DARK = "#85857D"
LINE_PAINT = "#E4E0D2"
HANGAR = "#7C8567"
HANGAR_DOOR = "#3F4536"
DRUM_OLIVE = "#56603A"
DRUM_RED = "#9C3B2E"
FLAG_BLUE = "#3B6FB6"
STRIPE_RED = "#B8463C"
STRIPE_WHITE = "#EDEDE6"
WOOD = "#7A5A3E"

# The home camera: from the south, tilted down over the compound. The pan area bounds its
# position (not the point it looks at), so it is the compound's span moved back by the camera's
# reach; zooming moves it along with the camera.
CAMERA_POSITION = (0, 76, -48)
CAMERA_PITCH = 55
CAMERA_FIELD_OF_VIEW = 45
PAN_X = (-16, 16)
PAN_Z = (-73, -28)
ZOOM_HEIGHTS = (25, 100)
GLIDE_ON = 6     # the glide goes on six last pan steps
GLIDE_SPEED = 5  # of the remaining way, per second


# --- the game's own looks ----------------------------------------------------------------


class Looks:
    """The player's unit looks and the headquarters, by troop record ID, from the troop table."""

    PREFABS = slice(18, 21)  # the columns Prefab, Prefab1, Prefab2

    def __init__(self, assets):
        self.assets = assets
        rows = [line.split(",") for line in (assets / "Infos" / "troop.txt").read_text(encoding="utf-8").splitlines()[1:]
                if line.strip()]
        self.parts = {int(row[0]): [name for name in row[self.PREFABS] if name] for row in rows}

    def _template(self, name):
        for folder in ("Troops", "Scenes"):
            path = self.assets / "Prefabs" / "Running" / folder / (name + ".prefab.json")
            if path.exists():
                return json.loads(path.read_text(encoding="utf-8"))
        raise SystemExit(f"make_home: no template {name} under Prefabs/Running/Troops or Scenes")

    def unit(self, name, troop_id, x, z, yaw):
        """Troop `troop_id` standing at (x, z) facing `yaw` degrees (0 = +z), all its parts."""
        if troop_id not in self.parts:
            raise SystemExit(f"make_home: the troop table has no record {troop_id}")
        parts = [still(self._template(part)) for part in self.parts[troop_id]]
        return node(name, (x, 0, z), yaw=yaw, children=parts)


def still(template):
    """A template's looks alone: no animator, no empty marker nodes, and the children of a
    node that only groups them (no component, no transform of its own) moved up to its parent,
    so the home screen builds fewer objects."""
    result = {"name": template["name"]}
    for key in ("position", "rotation", "scale"):
        if key in template:
            result[key] = template[key]
    components = [c for c in template.get("components", []) if c["type"] != "Animator"]
    if components:
        result["components"] = components
    children = []
    for child in (still(child) for child in template.get("children", [])):
        if set(child) == {"name", "children"}:
            children += child["children"]
        elif "components" in child or "children" in child:
            children.append(child)
    if children:
        result["children"] = children
    return result


# --- pieces ------------------------------------------------------------------------------


def look(name, position, primitive, size, color, rotation=None):
    result = node(name, position, components=[renderer(primitive, size, color)])
    if rotation:
        result["rotation"] = vec(*rotation)
    return result


def block(name, cx, cz, width, depth, height, color, yaw=0.0):
    """A box standing on the ground (looks only)."""
    return node(name, (cx, height / 2, cz), yaw=yaw, components=[renderer("box", (width, height, depth), color)])


def gabled_house(name, cx, cz, width, depth, height, wall_color, roof_color, yaw=0.0):
    """A house with a ridge along x: walls and two roof slopes."""
    pitch = 24
    slope = depth / 2 / math.cos(math.radians(pitch)) + 0.3  # with the eaves
    rise = depth / 4 * math.tan(math.radians(pitch))  # the middle of a slope over the walls
    return node(name, (cx, 0, cz), yaw=yaw, children=[
        look(name + "_Walls", (0, height / 2, 0), "box", (width, height, depth), wall_color),
        look(name + "_RoofN", (0, height + rise, depth / 4), "box", (width + 0.6, 0.18, slope), roof_color, (pitch, 0, 0)),
        look(name + "_RoofS", (0, height + rise, -depth / 4), "box", (width + 0.6, 0.18, slope), roof_color, (-pitch, 0, 0)),
        look(name + "_Door", (0, 0.9, -depth / 2 - 0.04), "box", (1.1, 1.8, 0.08), WOOD),
    ])


def hangar(name, cx, cz, width, length, color):
    """A half-round hangar along z, its open front to the south."""
    return node(name, (cx, 0, cz), children=[
        look(name + "_Shell", (0, 0, 0), "cylinder", (width, length, width), color, (90, 0, 0)),
        look(name + "_Door", (0, width * 0.2, -length / 2 - 0.02), "box", (width * 0.55, width * 0.4, 0.06), HANGAR_DOOR),
        look(name + "_Apron", (0, 0.02, -length / 2 - 3), "plane", (width * 0.8, 0, 6), CONCRETE_DARK),
    ])


def watchtower(name, x, z):
    legs = [look(f"{name}_Leg{i}", (sx * 0.9, 2.5, sz * 0.9), "cylinder", (0.22, 5, 0.22), WOOD)
            for i, (sx, sz) in enumerate(((-1, -1), (1, -1), (1, 1), (-1, 1)))]
    return node(name, (x, 0, z), children=legs + [
        look(name + "_Cabin", (0, 5.6, 0), "box", (2.6, 1.3, 2.6), PLASTER_GREY),
        look(name + "_Roof", (0, 6.55, 0), "box", (3.2, 0.25, 3.2), ROOF_SLATE),
        look(name + "_Lamp", (0, 6.9, 0), "sphere", (0.35, 0.35, 0.35), "#F2D36B"),
    ])


def sandbag_wall(name, rect):
    cx, cz = rect.centre
    return block(name, cx, cz, rect.width, rect.depth, 0.9, SANDBAG)


def shade_tree(name, x, z, size=1.0, color=TREE):
    """A tree of two objects, looks only: the trunk and its crown."""
    crown = look(name + "_Crown", (0, 1.8 * size, 0), "sphere", (3.2 * size, 2.6 * size, 3.2 * size), color)
    return node(name, (x, 1.0 * size, z), components=[renderer("cylinder", (0.5 * size, 2 * size, 0.5 * size), TRUNK)],
                children=[crown])


def fence_line(name, ax, az, bx, bz, spacing=6.0):
    """Posts with a rail between two points (the compound's outer fence)."""
    length = math.hypot(bx - ax, bz - az)
    count = max(1, int(length // spacing))
    yaw = math.degrees(math.atan2(bx - ax, bz - az))
    posts = [look(f"{name}_Post{i}", (ax + (bx - ax) * i / count, 0.8, az + (bz - az) * i / count), "box",
                  (0.18, 1.6, 0.18), STONE_DARK) for i in range(count + 1)]
    rail = node(name + "_Rail", ((ax + bx) / 2, 1.3, (az + bz) / 2), yaw=yaw,
                components=[renderer("box", (0.06, 0.06, length), IRON)])
    return group(name, posts + [rail])


def crates(name, x, z, count, yaw=0.0):
    """A stack of supply crates: a row with one on top."""
    boxes = [look(f"{name}_{i}", (i * 1.25 - (count - 1) * 0.62, 0.55, 0), "box", (1.1, 1.1, 1.1), CRATE) for i in range(count)]
    boxes.append(look(f"{name}_Top", (0, 1.65, 0), "box", (1.1, 1.1, 1.1), WOOD))
    return node(name, (x, 0, z), yaw=yaw, children=boxes)


def drums(name, x, z, rows, columns, color):
    return group(name, [look(f"{name}_{r}_{c}", (x + c * 0.75, 0.5, z + r * 0.75), "cylinder", (0.62, 1.0, 0.62),
                             color) for r in range(rows) for c in range(columns)])


def flagpole(name, x, z, color):
    return node(name, (x, 0, z), children=[
        look(name + "_Pole", (0, 3.5, 0), "cylinder", (0.12, 7, 0.12), "#C8C8C8"),
        look(name + "_Flag", (0.75, 6.4, 0), "box", (1.4, 0.85, 0.04), color),
    ])


def boom_gate(name, x, z):
    stripes = [look(f"{name}_Stripe{i}", (0.9 + i * 0.8, 1.0, 0), "box", (0.8, 0.14, 0.14),
                    STRIPE_RED if i % 2 == 0 else STRIPE_WHITE) for i in range(7)]
    return node(name, (x, 0, z), children=[look(name + "_Post", (0, 0.6, 0), "box", (0.4, 1.2, 0.4), STONE_DARK)] + stripes)


def parking_lines(name, x, z0, z1, step):
    count = int(round((z1 - z0) / step))
    return group(name, [look(f"{name}_{i}", (x, 0.03, z0 + i * step), "plane", (5.5, 0, 0.16), LINE_PAINT)
                        for i in range(count + 1)])


def helipad(name, x, z):
    return node(name, (x, 0, z), children=[
        look(name + "_Pad", (0, 0.025, 0), "disc", (9, 0, 9), CONCRETE),
        look(name + "_Ring", (0, 0.035, 0), "ring", (8, 0, 8), "#F2D36B"),
        look(name + "_Bar1", (-1.3, 0.04, 0), "plane", (0.5, 0, 3.6), LINE_PAINT),
        look(name + "_Bar2", (1.3, 0.04, 0), "plane", (0.5, 0, 3.6), LINE_PAINT),
        look(name + "_Bar3", (0, 0.04, 0), "plane", (2.1, 0, 0.5), LINE_PAINT),
    ])


def radio_mast(name, x, z):
    return node(name, (x, 0, z), children=[
        look(name + "_Mast", (0, 6, 0), "cylinder", (0.25, 12, 0.25), "#B0B0B0"),
        look(name + "_Dish", (0.45, 9, 0), "disc", (1.6, 0, 1.6), "#D8D8D0", (0, 0, 70)),
        look(name + "_Light", (0, 12.2, 0), "sphere", (0.4, 0.4, 0.4), STRIPE_RED),
        look(name + "_Hut", (1.6, 1.1, 0), "box", (2.2, 2.2, 2.2), PLASTER_GREY),
    ])


def fuel_tank(name, x, z):
    return node(name, (x, 0, z), children=[
        look(name + "_Stand1", (-1.6, 0.5, 0), "box", (0.4, 1.0, 1.6), STONE_DARK),
        look(name + "_Stand2", (1.6, 0.5, 0), "box", (0.4, 1.0, 1.6), STONE_DARK),
        look(name + "_Tank", (0, 1.7, 0), "capsule", (1.9, 5.2, 1.9), "#C9C4B0", (0, 0, 90)),
    ])


# --- the base ----------------------------------------------------------------------------

COMPOUND = Rect(-20, -22, 20, 26)
GATE_HALF = 4


def ground():
    """The ground the camera measures: one wide slab, its top at y = 0."""
    size = (420, 1, 420)
    return node("Ground", (0, -0.5, 20), layer="MapBottom",
                components=[{"type": "BoxCollider", "size": vec(*size)}, renderer("box", size, GRASS)])


def terrain():
    c = COMPOUND
    return [
        patch("Compound", c, GRAVEL),
        patch("CompoundVerge", Rect(c.x0 - 2.5, c.z0 - 2.5, c.x1 + 2.5, c.z1 + 2.5), GRASS_LIGHT, lift=0.005),
        patch("VehiclePark", Rect(-18, -15, -6, 9), CONCRETE, lift=0.015),
        parking_lines("ParkingLines", -12, -13.5, 9, 4.5),
        patch("ParadeGround", Rect(-6.5, 2, 6.5, 10.5), CONCRETE, lift=0.015),
        patch("HQApron", Rect(-6, 11, 6, 20), CONCRETE_DARK, lift=0.012),
        patch("LawnWest", Rect(-19.5, 10, -7, 16.5), GRASS_LIGHT, lift=0.008),
        patch("LawnNorthEast", Rect(7.5, 14.5, 19.5, 25.5), GRASS_LIGHT, lift=0.008),
        patch("LawnSouthWest", Rect(-19.5, -21.5, -6, -16.5), GRASS, lift=0.008),
        road("GateRoad", [(0, -90), (0, -30), (0, -22), (0, 2)], 5, ROAD),
        road("CampRoad", [(-4, -6), (14, -6)], 3.5, ROAD),
        road("FarmTrack", [(0, -34), (-14, -40), (-40, -44), (-80, -46)], 3, TRACK),
        road("NorthTrack", [(20, 16), (34, 22), (60, 30), (110, 34)], 3, TRACK),
        helipad("Helipad", 13, 20),
        # Farmland round the base.
        field("WheatWest", Rect(-62, -30, -27, 4), (WHEAT, WHEAT_RIPE)),
        field("StubbleWest", Rect(-62, 8, -27, 40), (STUBBLE, WHEAT_RIPE), row=2),
        field("WheatEast", Rect(27, -34, 62, -2), (WHEAT_RIPE, WHEAT)),
        patch("MeadowEast", Rect(27, 2, 62, 36), MEADOW, lift=0.01),
        field("WheatSouthWest", Rect(-44, -78, -6, -50), (WHEAT, WHEAT_RIPE)),
        field("WheatSouthEast", Rect(6, -78, 44, -50), (WHEAT_RIPE, STUBBLE), row=2),
        patch("FieldNorth", Rect(-40, 34, 40, 70), MEADOW, lift=0.008),
    ]


def perimeter():
    c = COMPOUND
    walls = [
        sandbag_wall("BermWest", Rect(c.x0 - 0.5, c.z0, c.x0 + 0.5, c.z1)),
        sandbag_wall("BermEast", Rect(c.x1 - 0.5, c.z0, c.x1 + 0.5, c.z1)),
        sandbag_wall("BermNorth", Rect(c.x0, c.z1 - 0.5, c.x1, c.z1 + 0.5)),
        sandbag_wall("BermSouthWest", Rect(c.x0, c.z0 - 0.5, -GATE_HALF - 1, c.z0 + 0.5)),
        sandbag_wall("BermSouthEast", Rect(GATE_HALF + 1, c.z0 - 0.5, c.x1, c.z0 + 0.5)),
    ]
    o = 1.6  # the fence runs just outside the berm
    fences = [
        fence_line("FenceWest", c.x0 - o, c.z0 - o, c.x0 - o, c.z1 + o),
        fence_line("FenceEast", c.x1 + o, c.z0 - o, c.x1 + o, c.z1 + o),
        fence_line("FenceNorth", c.x0 - o, c.z1 + o, c.x1 + o, c.z1 + o),
        fence_line("FenceSouthWest", c.x0 - o, c.z0 - o, -GATE_HALF - 1, c.z0 - o),
        fence_line("FenceSouthEast", GATE_HALF + 1, c.z0 - o, c.x1 + o, c.z0 - o),
    ]
    towers = [watchtower(f"Watchtower{i + 1}", x, z) for i, (x, z) in
              enumerate(((c.x0 + 1.5, c.z0 + 1.5), (c.x1 - 1.5, c.z0 + 1.5), (c.x0 + 1.5, c.z1 - 1.5),
                         (c.x1 - 1.5, c.z1 - 1.5)))]
    gate = [
        block("GatePostWest", -GATE_HALF - 0.6, c.z0, 1.0, 1.0, 2.6, STONE),
        block("GatePostEast", GATE_HALF + 0.6, c.z0, 1.0, 1.0, 2.6, STONE),
        boom_gate("Boom", -GATE_HALF + 0.2, c.z0 - 0.3),
        gabled_house("GuardHouse", GATE_HALF + 3.2, c.z0 + 3, 3, 2.6, 2.3, PLASTER, ROOF_RED),
    ]
    return walls + fences + towers + gate


def buildings(looks):
    return [
        looks.unit("Headquarters", 1000, 0, 17, 180),
        flagpole("FlagWest", -5, 12, FLAG_BLUE),
        flagpole("FlagEast", 5, 12, FLAG_BLUE),
        radio_mast("RadioMast", -9, 20),
        hangar("HangarNorth", 13, 8, 8, 10, HANGAR),
        hangar("HangarSouth", 14, -12, 7, 9, HANGAR),
        gabled_house("BarracksWest", -12, 19.5, 10, 4, 2.6, PLASTER, ROOF_SLATE),
        gabled_house("MessHall", 9.5, -1, 6, 3.6, 2.4, PLASTER_GREY, ROOF_RED, yaw=90),
        fuel_tank("FuelTank", -15, -19),
        node("Workshop", (5.8, 0, -13.5), children=[
            look("Workshop_Walls", (0, 1.4, 0), "box", (5, 2.8, 4), STONE),
            look("Workshop_Roof", (0, 2.9, 0), "box", (5.6, 0.2, 4.6), ROOF_BROWN)]),
    ]


def troops(looks):
    """The vehicle park, the vehicles before the hangars, the squad on parade, the gate guns."""
    units = [
        # The tank line faces the camp road.
        looks.unit("ParkHeavyTank", 330, -12, 6.75, 90),
        looks.unit("ParkMainTank1", 320, -12, 2.25, 90),
        looks.unit("ParkMainTank2", 320, -12, -2.25, 90),
        looks.unit("ParkLightTank", 310, -12, -6.75, 90),
        looks.unit("ParkScout", 210, -12, -11.25, 90),
        looks.unit("HangarIFV", 220, 13, 0.5, 200),
        looks.unit("HangarATGM", 230, 15.5, -18.5, 180),
        # A column on its way out of the gate.
        looks.unit("ColumnTank", 320, 0.2, -4.5, 180),
        looks.unit("ColumnIFV", 220, -0.2, -11, 180),
        looks.unit("GateBunker", 410, -9, -25.5, 180),
        looks.unit("GateGun", 420, 9, -25.5, 180),
    ]
    squad = [(110, 4), (120, 4), (130, 4)]
    for row, (troop_id, count) in enumerate(squad):
        for i in range(count):
            units.append(looks.unit(f"Squad{row + 1}_{i + 1}", troop_id, (i - (count - 1) / 2) * 1.6, 8.6 - row * 1.7, 180))
    units.append(looks.unit("SquadLeader", 110, 0, 4.0, 0))
    return units


def supplies():
    return [
        crates("CratesPark", -4.5, -18.5, 3),
        crates("CratesHangar", 18, 1.5, 2, yaw=90),
        crates("CratesBarracks", -17.5, 13, 2, yaw=90),
        drums("DrumsFuel", -18.5, -15.5, 2, 3, DRUM_OLIVE),
        drums("DrumsRed", 16.5, -6.5, 2, 2, DRUM_RED),
        node("Haystack", (-30, 0.9, -36), components=[renderer("cylinder", (2.4, 1.8, 2.4), HAY)]),
        node("Haystack2", (-33, 0.8, -38), components=[renderer("cylinder", (2.2, 1.6, 2.2), HAY)]),
    ]


def scenery():
    trees = []
    # Woods on both sides and a dark pine wood beyond the north field.
    for i, z in enumerate(range(-60, 60, 7)):
        trees.append(shade_tree(f"WoodWest{i}", -66 - (i % 3) * 3, z, 1.2 + (i % 2) * 0.2))
        trees.append(shade_tree(f"WoodEast{i}", 66 + (i % 3) * 3, z + 3, 1.2 + (i % 2) * 0.15))
    for i, x in enumerate(range(-44, 48, 6)):
        trees.append(shade_tree(f"PineWood{i}", x, 74 + (i % 3) * 2.5, 1.3, PINE))
        trees.append(shade_tree(f"PineWoodBack{i}", x + 3, 81 + (i % 2) * 2, 1.4, PINE))
    # Shade trees along the fence and the farm tracks.
    for i, z in enumerate(range(-18, 28, 9)):
        trees.append(shade_tree(f"FenceTreeWest{i}", -25.5, z, 0.9 + (i % 2) * 0.15))
        trees.append(shade_tree(f"FenceTreeEast{i}", 25.5, z + 4, 0.95 - (i % 2) * 0.1))
    for i, (x, z) in enumerate(((-17.5, 23.5), (-7, 23.8), (-18, 11.5), (-8, -40), (9, -43), (-22, -30), (24, -28), (-6, 31), (7, 30), (30, 44), (-34, 46))):
        trees.append(shade_tree(f"Tree{i}", x, z, 1.0 + (i % 3) * 0.1))
    hedges = [block("HedgeSouth1", -25, -48, 36, 1.2, 1.2, HEDGE), block("HedgeSouth2", 25, -48, 36, 1.2, 1.2, HEDGE),
              block("HedgeNorth", 0, 33, 60, 1.2, 1.2, HEDGE)]
    farm = [gabled_house("Farmhouse", -44, 22, 6, 4.5, 3, PLASTER, ROOF_RED, yaw=15),
            gabled_house("Barn", -52, 14, 8, 5, 3.5, ROOF_BROWN, ROOF_SLATE, yaw=15)]
    return trees + hedges + farm


def camera():
    view = {
        "type": "SceneCameraView",
        "rect": [vec(PAN_X[0], CAMERA_POSITION[1], PAN_Z[1]), vec(PAN_X[1], CAMERA_POSITION[1], PAN_Z[1]),
                 vec(PAN_X[1], CAMERA_POSITION[1], PAN_Z[0]), vec(PAN_X[0], CAMERA_POSITION[1], PAN_Z[0])],
        "scaleMinY": ZOOM_HEIGHTS[0], "scaleMaxY": ZOOM_HEIGHTS[1],
        "lerpGoOnScale": GLIDE_ON, "lerpMoveSpeed": GLIDE_SPEED,
    }
    result = node("HomeCamera", CAMERA_POSITION, components=[
        {"type": "Camera", "main": True, "depth": 1, "fieldOfView": CAMERA_FIELD_OF_VIEW, "near": 0.5, "far": 600},
        view])
    result["rotation"] = vec(CAMERA_PITCH, 0, 0)
    return result


def home_scene(looks):
    objects = [
        ground(),
        group("Terrain", terrain()),
        group("Perimeter", perimeter()),
        group("Buildings", buildings(looks)),
        group("Troops", troops(looks)),
        group("Supplies", supplies()),
        group("Scenery", scenery()),
        camera(),  # last: it measures the ground when it wakes
    ]
    return {"name": SCENE, "objects": objects}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--assets", type=Path, default=Path(__file__).resolve().parent.parent / "assets")
    parser.add_argument("--check", action="store_true", help="write nothing; exit 1 when the scene is missing or stale")
    args = parser.parse_args()
    text = dump_scene(home_scene(Looks(args.assets)))
    target = args.assets / "Scenes" / f"{SCENE}.scene.json"
    fresh = write_or_check(target, text.encode("utf-8"), args.check)
    return report([] if fresh else [f"missing or stale: {target}"], args.check, f"Scenes/{SCENE}.scene.json")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the battle map scenes Scenes/<name>.scene.json, one per map the stage table names.

Each map is laid out below as code: the ground slabs (layer "MapBottom", top at y = 0), the
walls that stop movement and sight (layer "Wall": houses, cliffs, the fortress wall, bridge
parapets), the obstacles that stop movement only (trees, rocks, hedges, water: colliders under a
"NavObstacle" marker, on a layer that is not Wall) and the look of it all (MeshRenderer
primitives). The map markers (MapBase, MapPrepare, MapBarrack) and the packed-earth pads under
the forts are placed from the tables (Infos/stage.txt and Infos/attachment.txt), for every stage
that plays on the map, so the scenes cannot drift away from the tables.

    python3 tools/make_maps.py [--assets DIR] [--check]

--check writes nothing and exits 1 when a scene file is missing or differs from what would be
made. After writing a scene, bake its navigation graph again (the game refuses a graph baked
from an older scene file):

    build-<you>/armorfront bake-navmesh Map_Plains
"""

import argparse
import json
import math
import sys
from pathlib import Path

# Walls reach half a unit below the ground so that line-of-sight rays cast at ground height
# meet their sides instead of grazing their bottom face.
WALL_FOOT = -0.5
# Ground slabs are 1 unit thick with their top at y = 0.
SLAB_THICKNESS = 1.0

# Colours, chosen to read apart from above.
GRASS = "#6F9A4B"
GRASS_LIGHT = "#82A95A"
GRASS_DARK = "#557F3C"
MEADOW = "#7DA655"
WHEAT = "#D4B65A"
WHEAT_RIPE = "#C7A14A"
STUBBLE = "#B9A268"
TRACK = "#A38C68"
ROAD = "#8F7C60"
PAVING = "#A39C8E"
COBBLE = "#8C867B"
QUAY = "#7E7B74"
EARTH = "#8C7B5A"
FORT_PAD = "#B8A27A"
MUD = "#7A6A4E"
WATER = "#3D6F9C"
WATER_DEEP = "#30597F"
STONE = "#8E897E"
STONE_DARK = "#6C6860"
PLASTER = "#C9BCA2"
PLASTER_GREY = "#A8A398"
ROOF_RED = "#A5553B"
ROOF_BROWN = "#7A5A3E"
ROOF_SLATE = "#5C6068"
HEDGE = "#4C7638"
TREE = "#3E6A36"
PINE = "#2F5A35"
TRUNK = "#5A4030"
ROCK = "#7E776C"
CLIFF = "#6D6358"
CLIFF_TOP = "#857A6B"
HAY = "#D9C27A"
CRATE = "#8A6A42"
SANDBAG = "#B7A47C"
FORTRESS = "#4A4A51"
FORTRESS_TOP = "#5C5C64"
IRON = "#3C3C40"
CRATER = "#4F4335"
SCORCHED = "#6B6047"


def num(value):
    """A coordinate for the file: whole numbers without a fraction, the rest to 3 places."""
    value = round(float(value), 3)
    return int(value) if value == int(value) else value


def vec(*values):
    return [num(v) for v in values]


def renderer(primitive, size, color):
    return {"type": "MeshRenderer", "primitive": primitive, "size": vec(*size), "color": color}


def box_collider(size):
    return {"type": "BoxCollider", "size": vec(*size)}


def node(name, position=(0, 0, 0), components=(), children=(), layer=None, yaw=0.0):
    result = {"name": name}
    if layer is not None:
        result["layer"] = layer
    result["position"] = vec(*position)
    if yaw:
        result["rotation"] = vec(0, yaw, 0)
    if components:
        result["components"] = list(components)
    if children:
        result["children"] = list(children)
    return result


def group(name, children, components=()):
    return node(name, components=components, children=children)


class Rect:
    """An axis-aligned rectangle of the ground, x0 < x1 and z0 < z1."""

    def __init__(self, x0, z0, x1, z1):
        self.x0, self.z0, self.x1, self.z1 = x0, z0, x1, z1

    @property
    def width(self):
        return self.x1 - self.x0

    @property
    def depth(self):
        return self.z1 - self.z0

    @property
    def centre(self):
        return ((self.x0 + self.x1) / 2, (self.z0 + self.z1) / 2)

    def minus(self, other):
        """The parts of this rectangle outside `other` (up to four rectangles)."""
        if other.x0 >= self.x1 or other.x1 <= self.x0 or other.z0 >= self.z1 or other.z1 <= self.z0:
            return [self]
        parts = []
        if other.z0 > self.z0:
            parts.append(Rect(self.x0, self.z0, self.x1, other.z0))
        if other.z1 < self.z1:
            parts.append(Rect(self.x0, other.z1, self.x1, self.z1))
        z0, z1 = max(self.z0, other.z0), min(self.z1, other.z1)
        if other.x0 > self.x0:
            parts.append(Rect(self.x0, z0, other.x0, z1))
        if other.x1 < self.x1:
            parts.append(Rect(other.x1, z0, self.x1, z1))
        return parts


def subtract(rects, holes):
    for hole in holes:
        rects = [part for rect in rects for part in rect.minus(hole)]
    return rects


# --- pieces ------------------------------------------------------------------------------


def ground_slab(name, rect, color):
    """Walkable ground: a slab on "MapBottom" with its top at y = 0."""
    size = (rect.width, SLAB_THICKNESS, rect.depth)
    cx, cz = rect.centre
    return node(name, (cx, -SLAB_THICKNESS / 2, cz), layer="MapBottom",
                components=[box_collider(size), renderer("box", size, color), {"type": "NavMeshSuface"}])


def deck(name, rect, color):
    """A walkable slab laid over a gap (a bridge deck), flush with the ground."""
    size = (rect.width, 0.6, rect.depth)
    cx, cz = rect.centre
    return node(name, (cx, -0.3, cz), layer="MapBottom",
                components=[box_collider(size), renderer("box", size, color), {"type": "NavMeshSuface"}])


def wall_box(name, cx, cz, width, depth, height, color, yaw=0.0, roof=None):
    """A block on "Wall": stops movement and line of sight. `roof` adds a coloured cap."""
    size = (width, height - WALL_FOOT, depth)
    children = []
    if roof:
        children.append(node(name + "_Roof", (0, size[1] / 2 + 0.05, 0),
                             components=[renderer("box", (width * 0.92, 0.1, depth * 0.92), roof)]))
    return node(name, (cx, (height + WALL_FOOT) / 2, cz), layer="Wall", yaw=yaw,
                components=[box_collider(size), renderer("box", size, color)], children=children)


def wall(name, rect, height, color, roof=None):
    cx, cz = rect.centre
    return wall_box(name, cx, cz, rect.width, rect.depth, height, color, roof=roof)


def crenellated(name, rect, height, color, top):
    """A fortress wall with merlons along its south face (looks only)."""
    piece = wall(name, rect, height, color, roof=top)
    count = int(rect.width // 2)
    start = -(count - 1)
    local_top = (height - WALL_FOOT) / 2
    piece["children"] += [node(f"{name}_Merlon{i + 1}", ((start + 2 * i), local_top + 0.45, -rect.depth / 2 + 0.5),
                               components=[renderer("box", (1.0, 0.9, 1.0), color)]) for i in range(count)]
    return piece


def crags(name, rect, height, colors, spacing=4.0):
    """Broken rock along a cliff's top (looks only)."""
    count = max(1, int(rect.width // spacing))
    step = rect.width / count
    cz = rect.centre[1]
    return group(name, [node(f"{name}_{i + 1}", (rect.x0 + (i + 0.5) * step, height, cz + ((i * 7) % 3 - 1) * rect.depth * 0.2),
                             components=[renderer("sphere", (step * 0.9, 1.6 + (i % 3) * 0.6, rect.depth * 0.6), colors[i % len(colors)])])
                        for i in range(count)])


def patch(name, rect, color, lift=0.01, yaw=0.0):
    """A flat coloured area drawn on the ground (fields, roads, paving); no collider."""
    cx, cz = rect.centre
    return node(name, (cx, lift, cz), yaw=yaw, components=[renderer("plane", (rect.width, 0, rect.depth), color)])


def field(name, rect, colors, row=3.0, lift=0.01):
    """A field ploughed in rows across z, the colours taking turns."""
    rows = max(1, round(rect.depth / row))
    step = rect.depth / rows
    parts = [patch(f"{name}_{i + 1}", Rect(rect.x0, rect.z0 + i * step, rect.x1, rect.z0 + (i + 1) * step),
                   colors[i % len(colors)], lift) for i in range(rows)]
    return group(name, parts)


def disc(name, x, z, diameter, color, lift=0.01):
    return node(name, (x, lift, z), components=[renderer("disc", (diameter, 0, diameter), color)])


def road(name, points, width, color, lift=0.02):
    """A road through `points` [(x, z), ...], drawn as strips with round joints."""
    parts = []
    for i in range(1, len(points)):
        (ax, az), (bx, bz) = points[i - 1], points[i]
        length = math.hypot(bx - ax, bz - az)
        yaw = math.degrees(math.atan2(bx - ax, bz - az))
        parts.append(node(f"{name}_{i}", ((ax + bx) / 2, lift, (az + bz) / 2), yaw=yaw,
                          components=[renderer("plane", (width, 0, length), color)]))
    for i, (x, z) in enumerate(points[1:-1], start=1):
        parts.append(disc(f"{name}_Bend{i}", x, z, width, color, lift))
    return group(name, parts)


def obstacle(name, position, collider, visuals):
    """Stops movement, not sight: the collider sits under a NavObstacle marker on "Default"."""
    return node(name, position, layer="Default", components=[{"type": "NavObstacle"}, collider], children=visuals)


def tree(name, x, z, size=1.0, color=TREE):
    trunk = node(name + "_Trunk", (0, 1.0 * size, 0), components=[renderer("cylinder", (0.5 * size, 2 * size, 0.5 * size), TRUNK)])
    crown = node(name + "_Crown", (0, 2.8 * size, 0), components=[renderer("sphere", (3.2 * size, 2.6 * size, 3.2 * size), color)])
    collider = {"type": "CapsuleCollider", "radius": num(0.7 * size), "height": num(4 * size), "center": vec(0, 2 * size, 0)}
    return obstacle(name, (x, 0, z), collider, [trunk, crown])


def pine(name, x, z, size=1.0):
    trunk = node(name + "_Trunk", (0, 0.8 * size, 0), components=[renderer("cylinder", (0.4 * size, 1.6 * size, 0.4 * size), TRUNK)])
    crown = node(name + "_Crown", (0, 3.2 * size, 0), components=[renderer("cone", (2.6 * size, 4.2 * size, 2.6 * size), PINE)])
    collider = {"type": "CapsuleCollider", "radius": num(0.6 * size), "height": num(4 * size), "center": vec(0, 2 * size, 0)}
    return obstacle(name, (x, 0, z), collider, [trunk, crown])


def rock(name, x, z, radius, color=ROCK):
    look = node(name + "_Look", (0, radius * 0.25, 0), components=[renderer("sphere", (2 * radius, 1.3 * radius, 2 * radius), color)])
    return obstacle(name, (x, 0, z), {"type": "SphereCollider", "radius": num(radius)}, [look])


def hedge(name, rect, height=1.2, color=HEDGE):
    size = (rect.width, height, rect.depth)
    cx, cz = rect.centre
    look = node(name + "_Look", (0, 0, 0), components=[renderer("box", size, color)])
    return obstacle(name, (cx, height / 2, cz), box_collider(size), [look])


def round_obstacle(name, x, z, diameter, height, color):
    """A drum-shaped obstacle (haystack, fountain, tank): carved as a capsule standing up."""
    look = node(name + "_Look", (0, 0, 0), components=[renderer("cylinder", (diameter, height, diameter), color)])
    collider = {"type": "CapsuleCollider", "radius": num(diameter / 2), "height": num(max(height, diameter))}
    return obstacle(name, (x, height / 2, z), collider, [look])


def crate(name, x, z, width, depth, height=1.5, color=CRATE, yaw=0.0):
    size = (width, height, depth)
    result = obstacle(name, (x, height / 2, z), box_collider(size), [node(name + "_Look", components=[renderer("box", size, color)])])
    if yaw:
        result["rotation"] = vec(0, yaw, 0)
    return result


def water(name, rect, color=WATER):
    """Water: on the ground layer (taps and shells land on it) but carved out of the mesh."""
    size = (rect.width, 0.8, rect.depth)
    cx, cz = rect.centre
    look = node(name + "_Look", components=[renderer("box", size, color)])
    return node(name, (cx, -0.75, cz), layer="MapBottom",
                components=[{"type": "NavObstacle"}, box_collider(size)], children=[look])


def scenery_tree(name, x, z, size=1.0, color=TREE):
    """A tree off the map: looks only."""
    return node(name, (x, 0, z), children=[
        node(name + "_Trunk", (0, 1.0 * size, 0), components=[renderer("cylinder", (0.5 * size, 2 * size, 0.5 * size), TRUNK)]),
        node(name + "_Crown", (0, 2.8 * size, 0), components=[renderer("sphere", (3.2 * size, 2.6 * size, 3.2 * size), color)])])


def scenery_block(name, cx, cz, width, depth, height, color):
    return node(name, (cx, height / 2, cz), components=[renderer("box", (width, height, depth), color)])


# [world units] the land drawn around every map: wide enough that the battle camera, at its
# highest and at any slide its limits allow, sees land to the screen's corners on a phone or a
# tablet held upright, never the empty sky.
BACKDROP_MARGIN = 200


def backdrop(rect, margin, color):
    """The land around the map, a little below the ground slab so the slab covers it."""
    outer = Rect(rect.x0 - margin, rect.z0 - margin, rect.x1 + margin, rect.z1 + margin)
    return patch("Backdrop", outer, color, lift=-0.05)


# --- the tables --------------------------------------------------------------------------


class Layout:
    """What the tables place on one map: points gathered over every stage that plays on it."""

    def __init__(self, scene):
        self.scene = scene
        self.stages = []
        self.bases = []      # (x, z, yaw)
        self.prepares = []   # (x, z)
        self.barracks = []   # (x, z)
        self.forts = []      # (x, z)

    @staticmethod
    def _add(points, point):
        if point not in points:
            points.append(point)


def read_rows(path):
    lines = path.read_text(encoding="utf-8").split("\n")[1:]
    return [line.split(",") for line in lines if line.strip()]


def read_layouts(assets):
    """Map scene name -> Layout, from the stage and attachment tables."""
    attachments = {int(row[0]): row for row in read_rows(assets / "Infos" / "attachment.txt")}
    layouts = {}
    for stage in read_rows(assets / "Infos" / "stage.txt"):
        scene, attachment_id = stage[9], int(stage[31])
        layout = layouts.setdefault(scene, Layout(scene))
        layout.stages.append(int(stage[0]))
        row = [int(cell) / 100 for cell in attachments[attachment_id]]
        Layout._add(layout.bases, (row[3], row[4], row[5]))
        for i in range(2):
            Layout._add(layout.prepares, (row[6 + 2 * i], row[7 + 2 * i]))
        for i in range(5):
            Layout._add(layout.barracks, (row[10 + 2 * i], row[11 + 2 * i]))
        for i in range(5):
            fort_id, x, z = attachments[attachment_id][45 + 4 * i], row[46 + 4 * i], row[47 + 4 * i]
            if int(fort_id) != -1:
                Layout._add(layout.forts, (x, z))
    return layouts


def markers(layout):
    nodes = []
    for i, (x, z, yaw) in enumerate(layout.bases):
        nodes.append(node("MapBase" if i == 0 else f"MapBase{i + 1}", (x, 0, z), yaw=yaw, components=[{"type": "MapBase"}]))
    for i, (x, z) in enumerate(layout.prepares):
        nodes.append(node(f"MapPrepare{i + 1}", (x, 0, z), components=[{"type": "MapPrepare"}]))
    for i, (x, z) in enumerate(layout.barracks):
        nodes.append(node(f"MapBarrack{i + 1}", (x, 0, z), components=[{"type": "MapBarrack"}]))
    return group("Markers", nodes)


def fort_pads(layout, diameter=14):
    """Packed earth under every fort: the open ground the capture ring needs."""
    pads = [disc(f"FortPad{i + 1}", x, z, diameter, FORT_PAD, lift=0.03) for i, (x, z) in enumerate(layout.forts)]
    return group("FortPads", pads)


def scene(layout, ground, terrain, walls, obstacles, scenery):
    objects = [
        group(layout.scene, [], components=[{"type": "SceneLoader"}]),
        group("Ground", ground),
        group("Terrain", terrain + [fort_pads(layout)]),
        group("Walls", walls),
        group("Obstacles", obstacles),
        group("Scenery", scenery),
        markers(layout),
    ]
    return {"name": layout.scene, "objects": objects}


# --- the maps ----------------------------------------------------------------------------


def map_plains(layout):
    """Open farmland, 60 x 120: a broad centre lane, two farm tracks, farms on the flanks."""
    bounds = Rect(-30, -60, 30, 60)
    ground = [ground_slab("Field", bounds, GRASS)]
    terrain = [
        patch("HQSquare", Rect(-12, -57, 12, -43), PAVING),
        # Wheat between the centre lane and the tracks, and on the outer flanks.
        field("WheatWestInner", Rect(-16.5, -40, -12, 50), (WHEAT, WHEAT_RIPE)),
        field("WheatEastInner", Rect(12, -40, 16.5, 50), (WHEAT_RIPE, WHEAT)),
        field("WheatWestNorth", Rect(-30, 16, -19.5, 52), (WHEAT_RIPE, WHEAT)),
        field("WheatEastNorth", Rect(19.5, 16, 30, 52), (WHEAT, WHEAT_RIPE)),
        field("StubbleWestSouth", Rect(-30, -42, -19.5, -16), (STUBBLE, WHEAT_RIPE), row=2),
        field("StubbleEastSouth", Rect(19.5, -42, 30, -16), (WHEAT_RIPE, STUBBLE), row=2),
        patch("FarmyardWest", Rect(-30, -15, -19.5, 14), EARTH),
        patch("FarmyardEast", Rect(19.5, -15, 30, 14), EARTH),
        patch("CentreLane", Rect(-12, -43, 12, 56), GRASS_LIGHT, lift=0.005),
        disc("HillFoot", 0, 22, 20, MEADOW, lift=0.015),
        disc("HillTop", 0, 22, 11, GRASS_LIGHT, lift=0.02),
        road("TrackWest", [(-12, -50), (-18, -44), (-18, 58)], 3, TRACK),
        road("TrackEast", [(12, -50), (18, -44), (18, 58)], 3, TRACK),
        road("LaneRoad", [(0, -43), (0, 12), (0, 32), (-3, 58)], 4, ROAD),
        road("FarmLaneWest", [(-18, -5), (-27, -5)], 2.5, TRACK),
        road("FarmLaneEast", [(18, -5), (27, -7)], 2.5, TRACK),
    ]
    # Low stone walls: cover inside the lanes, always with a way round.
    stone = [
        ("StoneWall_N1", Rect(-10, 9.7, -4, 10.3)), ("StoneWall_N2", Rect(4, 9.7, 10, 10.3)),
        ("StoneWall_N3", Rect(-28, 9.7, -22, 10.3)), ("StoneWall_N4", Rect(22, 9.7, 28, 10.3)),
        ("StoneWall_S1", Rect(-9, -15.3, -3, -14.7)), ("StoneWall_S2", Rect(3, -15.3, 9, -14.7)),
        ("StoneWall_S3", Rect(-28, -15.3, -23, -14.7)), ("StoneWall_S4", Rect(23, -15.3, 28, -14.7)),
    ]
    walls = [wall(name, rect, 1.0, STONE) for name, rect in stone] + [
        wall("FarmhouseWest", Rect(-29.5, -4, -25.5, 2), 3.5, PLASTER, roof=ROOF_RED),
        wall("BarnWest", Rect(-29.5, 7, -24, 13), 4.0, ROOF_BROWN, roof=ROOF_RED),
        wall("FarmhouseEast", Rect(25.5, -10, 29.5, -4), 3.5, PLASTER, roof=ROOF_SLATE),
        wall("BarnEast", Rect(23, 4, 29.5, 10), 4.0, ROOF_BROWN, roof=ROOF_SLATE),
    ]
    obstacles = [
        hedge("HedgeWestNorth", Rect(-14.5, 28, -13.5, 40)), hedge("HedgeEastNorth", Rect(13.5, 28, 14.5, 40)),
        hedge("HedgeWestSouth", Rect(-14.5, -32, -13.5, -22)), hedge("HedgeEastSouth", Rect(13.5, -32, 14.5, -22)),
        hedge("HedgeFieldNW", Rect(-30, 29.5, -22, 30.5)), hedge("HedgeFieldNE", Rect(22, 29.5, 30, 30.5)),
        hedge("HedgeFieldSW", Rect(-30, -28.5, -23, -27.5)), hedge("HedgeFieldSE", Rect(23, -28.5, 30, -27.5)),
        round_obstacle("HaystackWest1", -26, -12, 2.2, 2, HAY), round_obstacle("HaystackWest2", -23, -13, 2, 1.8, HAY),
        round_obstacle("HaystackEast1", 25, 13, 2.2, 2, HAY),
        rock("HillRockWest", -8, 30, 1.2), rock("HillRockEast", 7.5, 33, 1.0),
        # The tree line the enemy comes out of.
        tree("TreeLine1", -26, 57.5, 1.1), tree("TreeLine2", -14, 58), tree("TreeLine3", -4, 59.2, 0.9),
        tree("TreeLine4", 4, 59.5, 0.9), tree("TreeLine5", 14, 58, 1.1), tree("TreeLine6", 26, 57.5),
        tree("FieldTree1", -28, 40), tree("FieldTree2", -25, 44, 0.9), tree("FieldTree3", 28, 36, 1.1),
        tree("FieldTree4", 27, -32), tree("FieldTree5", -27, -36, 0.9), tree("FieldTree6", -6, 32, 0.8),
    ]
    scenery = [backdrop(bounds, BACKDROP_MARGIN, GRASS_DARK)]
    scenery += [scenery_tree(f"NorthWood{i}", x, 62 + (i % 3) * 2.2, 1.0 + (i % 2) * 0.2)
                for i, x in enumerate(range(-34, 36, 5))]
    scenery += [scenery_tree(f"WestWood{i}", -33 - (i % 2) * 2, z, 1.1) for i, z in enumerate(range(-56, 60, 9))]
    scenery += [scenery_tree(f"EastWood{i}", 33 + (i % 2) * 2, z, 1.1) for i, z in enumerate(range(-52, 60, 9))]
    return scene(layout, ground, terrain, walls, obstacles, scenery)


def map_valley(layout):
    """A river valley, 56 x 140: steep slopes on both sides, a river crossed by two bridges."""
    bounds = Rect(-28, -70, 28, 70)
    ground = [
        ground_slab("SouthBank", Rect(-28, -70, 28, -4), GRASS),
        ground_slab("NorthBank", Rect(-28, 4, 28, 70), MEADOW),
        deck("BridgeWest", Rect(-18.6, -5, -9.4, 5), STONE),
        deck("BridgeEast", Rect(9.4, -5, 18.6, 5), STONE),
    ]
    terrain = [
        patch("RiverSurface", Rect(-28, -4, 28, 4), WATER_DEEP, lift=-0.34),
        patch("SouthBankMud", Rect(-28, -5, 28, -4), MUD),
        patch("NorthBankMud", Rect(-28, 4, 28, 5), MUD),
        patch("HQGround", Rect(-14, -68, 14, -52), PAVING),
        patch("NorthMeadow", Rect(-12, 16, 12, 36), GRASS_LIGHT, lift=0.005),
        patch("ValleyMouth", Rect(-22, 52, 22, 70), EARTH, lift=0.005),
        road("RoadWest", [(0, -52), (-14, -30), (-14, -5)], 4, ROAD),
        road("RoadEast", [(0, -52), (14, -30), (14, -5)], 4, ROAD),
        road("RoadNorth", [(-14, 5), (-6, 20), (0, 30), (0, 66)], 4, ROAD),
        road("RoadNorthEast", [(14, 5), (6, 20), (0, 30)], 4, ROAD),
    ]
    # Slopes: stepped walls that pinch in towards the valley mouth in the north.
    slopes = [
        ("SlopeWest1", Rect(-28, -70, -26, -30)), ("SlopeWest2", Rect(-28, -30, -25, 20)),
        ("SlopeWest3", Rect(-28, 20, -23, 48)), ("SlopeWest4", Rect(-28, 48, -22, 70)),
        ("SlopeEast1", Rect(26, -70, 28, -40)), ("SlopeEast2", Rect(25, -40, 28, 10)),
        ("SlopeEast3", Rect(24, 10, 28, 45)), ("SlopeEast4", Rect(22, 45, 28, 70)),
    ]
    walls = [wall(name, rect, 5.0, CLIFF, roof=CLIFF_TOP) for name, rect in slopes]
    terrain += [crags(f"{name}_Crags", rect, 5.0, (CLIFF_TOP, ROCK)) for name, rect in slopes]
    walls += [
        wall("ParapetWestOuter", Rect(-18.6, -5, -18, 5), 1.0, STONE_DARK),
        wall("ParapetWestInner", Rect(-10, -5, -9.4, 5), 1.0, STONE_DARK),
        wall("ParapetEastInner", Rect(9.4, -5, 10, 5), 1.0, STONE_DARK),
        wall("ParapetEastOuter", Rect(18, -5, 18.6, 5), 1.0, STONE_DARK),
        # A ruined mill on the south bank between the bridges: it splits the two bridgeheads.
        wall("MillRuin", Rect(-3, -16, 3, -10), 3.0, STONE, roof=ROOF_BROWN),
    ]
    obstacles = [
        water("RiverWest", Rect(-28, -4, -18.6, 4)),
        water("RiverMiddle", Rect(-9.4, -4, 9.4, 4)),
        water("RiverEast", Rect(18.6, -4, 28, 4)),
        rock("BoulderNorthWest", -5, 9, 1.4), rock("BoulderNorthEast", 5.5, 10, 1.2),
        rock("BoulderSouthWest", -22, -20, 1.3), rock("BoulderSouthEast", 22, -24, 1.1),
        tree("GroveNW1", -12, 38), tree("GroveNW2", -15, 42, 1.1), tree("GroveNW3", -10, 44, 0.9),
        tree("GroveNE1", 11, 39, 1.1), tree("GroveNE2", 14, 43), tree("GroveNE3", 17, 36, 0.9),
        tree("GroveSW1", -20, -40), tree("GroveSW2", -22, -35, 0.9),
        tree("GroveSE1", 20, -38, 1.1), tree("GroveSE2", 21, -45),
        tree("MouthTree1", -12, 57, 0.9), tree("MouthTree2", 12, 58, 0.9),
    ]
    scenery = [backdrop(bounds, BACKDROP_MARGIN, CLIFF)]
    scenery += [scenery_block(f"RidgeWest{i}", -34, z, 12, 16, 6 + (i % 3) * 2, CLIFF_TOP) for i, z in enumerate(range(-64, 72, 16))]
    scenery += [scenery_block(f"RidgeEast{i}", 34, z, 12, 16, 7 + (i % 2) * 3, CLIFF_TOP) for i, z in enumerate(range(-70, 72, 16))]
    scenery += [patch("RiverBeyondWest", Rect(-228, -4, -28, 4), WATER_DEEP, lift=0.02),
                patch("RiverBeyondEast", Rect(28, -4, 228, 4), WATER_DEEP, lift=0.02)]
    return scene(layout, ground, terrain, walls, obstacles, scenery)


def town_houses(blocks, opens, specials):
    """Houses filling `blocks` outside `opens` and `specials`, cut into lots of 6-9 units."""
    palette = [(PLASTER, ROOF_RED), (PLASTER_GREY, ROOF_SLATE), (STONE, ROOF_BROWN), (PLASTER, ROOF_BROWN)]
    houses = []
    lots = subtract(blocks, opens + [rect for _, rect, _, _ in specials])
    lots.sort(key=lambda r: (r.x0, r.z0))
    for rect in lots:
        pieces = max(1, round(rect.depth / 7.5)) if rect.depth >= rect.width else 1
        step = rect.depth / pieces
        for j in range(pieces):
            n = len(houses)
            lot = Rect(rect.x0, rect.z0 + j * step, rect.x1, rect.z0 + (j + 1) * step)
            color, roof = palette[n % len(palette)]
            houses.append(wall(f"House{n + 1:02d}", lot, 3.5 + (n * 7 % 5) * 0.6, color, roof=roof))
    return houses


def map_town(layout):
    """A ruined harbour town, 64 x 130: three streets, a cross street, yards at the forts."""
    bounds = Rect(-32, -65, 32, 65)
    ground = [ground_slab("Streets", bounds, COBBLE)]
    streets = [Rect(-24, -35, -16, 50), Rect(-4, -35, 4, 50), Rect(16, -35, 24, 50), Rect(-32, -4, 32, 4)]
    square = Rect(-10, -10, 10, 10)
    church_yard, factory_yard, warehouse_yard = Rect(-27, 15, -13, 29), Rect(13, 15, 27, 29), Rect(-27, -27, -13, -13)
    opens = streets + [square, church_yard, factory_yard, warehouse_yard]
    specials = [
        ("Church", Rect(-32, 15, -27, 29), 7.0, (PLASTER_GREY, ROOF_SLATE)),
        ("FactoryHall", Rect(27, 13, 32, 31), 6.0, (STONE_DARK, ROOF_SLATE)),
        ("Warehouse", Rect(-32, -29, -27, -11), 5.5, (ROOF_BROWN, ROOF_RED)),
        ("TownHall", Rect(-16, -12, -10, -4), 6.5, (PLASTER, ROOF_SLATE)),
        ("Market", Rect(10, -12, 16, -4), 5.0, (PLASTER, ROOF_RED)),
    ]
    blocks = [Rect(-32, -35, -24, 50), Rect(-16, -35, -4, 50), Rect(4, -35, 16, 50), Rect(24, -35, 32, 50)]
    terrain = [
        patch("Plaza", Rect(-32, -65, 32, -35), PAVING),
        patch("Quay", Rect(-32, 50, 32, 65), QUAY),
        patch("CentralSquare", square, PAVING, lift=0.005),
        patch("ChurchYard", church_yard, GRASS, lift=0.005),
        patch("FactoryYard", factory_yard, EARTH, lift=0.005),
        patch("WarehouseYard", warehouse_yard, EARTH, lift=0.005),
        disc("PlazaRing", 0, -55, 18, COBBLE, lift=0.01),
        patch("QuayEdge", Rect(-32, 64, 32, 65), STONE_DARK, lift=0.01),
    ]
    walls = [wall(name, rect, height, color, roof=roof) for name, rect, height, (color, roof) in specials]
    walls.append(wall_box("BellTower", -29.5, 26.5, 3, 3, 11.0, STONE, roof=ROOF_SLATE))
    walls.append(wall_box("FactoryChimney", 30, 16, 2, 2, 12.0, ROOF_BROWN))
    walls += town_houses(blocks, opens, specials)
    obstacles = [
        # Barricades narrow the middle street and the east street into chokepoints.
        crate("BarricadeMiddle", -1.8, 30, 3.6, 1.2, 1.2, STONE_DARK),
        crate("BarricadeEast", 21.8, 40, 3.6, 1.2, 1.2, STONE_DARK),
        crate("CartWest", -22.5, -31, 1.8, 3.2, 1.4, CRATE, yaw=10),
        round_obstacle("Fountain", -18, -50, 3, 1.2, STONE),
        round_obstacle("Well", 20, -48, 1.8, 1.0, STONE_DARK),
        crate("QuayCrates1", -28, 60, 3, 2), crate("QuayCrates2", -15, 62, 2.5, 2.5),
        crate("QuayCrates3", -5, 63, 2, 2), crate("QuayCrates4", 15, 63, 3, 2),
        crate("QuayCrates5", 28, 61, 2.5, 3), round_obstacle("QuayBollard", 5, 64, 0.8, 0.8, IRON),
        tree("SquareTree1", -7, 7, 0.8), tree("SquareTree2", 7, -7, 0.8),
        tree("YardTree", -14, 16, 0.8),
    ]
    scenery = [backdrop(bounds, BACKDROP_MARGIN, STONE_DARK), patch("Harbour", Rect(-232, 65, 232, 265), WATER, lift=0.02)]
    scenery += [scenery_block(f"OuterHouseWest{i}", -36, z, 8, 9, 4 + (i % 3), PLASTER_GREY) for i, z in enumerate(range(-60, 60, 10))]
    scenery += [scenery_block(f"OuterHouseEast{i}", 36, z, 8, 9, 4 + (i % 2) * 2, PLASTER) for i, z in enumerate(range(-60, 60, 10))]
    scenery += [scenery_block("Pier", 0, 72, 6, 14, 0.4, CRATE)]
    return scene(layout, ground, terrain, walls, obstacles, scenery)


def map_ridge(layout):
    """A rocky ridge across a 60 x 150 map, open only in a central pass and on a west road."""
    bounds = Rect(-30, -75, 30, 75)
    ground = [ground_slab("Mountainside", bounds, GRASS)]
    terrain = [
        patch("HQGround", Rect(-14, -72, 14, -56), PAVING),
        patch("EastSlope", Rect(8, -30, 30, 2), GRASS_LIGHT, lift=0.005),
        patch("Scree", Rect(-30, 14, 30, 18), STUBBLE, lift=0.005),
        patch("NorthPasture", Rect(-30, 18, 30, 75), MEADOW, lift=0.004),
        patch("PassFloor", Rect(-6, 2, 6, 16), EARTH, lift=0.01),
        road("MountainRoad", [(0, -56), (-10, -36), (-22, -14), (-22, 22), (-14, 40), (-10, 66)], 5, ROAD),
        road("PassRoad", [(0, -56), (2, -30), (0, -6), (0, 40), (0, 66)], 4, ROAD),
        road("SlopeTrack", [(2, -30), (18, -12)], 3, TRACK),
    ]
    # The ridge: its west end is stepped back from the depot so the depot keeps open ground;
    # the road round it is narrowest (x -26..-18) between z 8 and z 14.
    ridge = [
        ("RidgeWest", Rect(-15, 4, -6, 14)), ("RidgeWestStep", Rect(-18, 8, -15, 14)),
        ("RidgeEast", Rect(6, 4, 30, 14)), ("EdgeCliffNorth", Rect(-30, 8, -26, 14)),
        ("EdgeCliffSouth", Rect(-30, 4, -28, 8)),
        ("RidgeSpurNorth", Rect(10, 14, 22, 17)), ("RidgeSpurSouth", Rect(14, 2, 24, 4)),
        ("PassShoulderWest", Rect(-9, 14, -6, 16)), ("PassShoulderEast", Rect(6, 2, 9, 4)),
    ]
    walls = [wall(name, rect, 5.0 if "Spur" not in name and "Shoulder" not in name else 3.0, CLIFF, roof=CLIFF_TOP)
             for name, rect in ridge]
    terrain += [crags(f"{name}_Crags", rect, 5.0, (CLIFF_TOP, ROCK, CLIFF)) for name, rect in ridge[:3]]
    walls += [wall_box("Peak1", 18, 9, 6, 5, 8.0, CLIFF, roof=CLIFF_TOP), wall_box("Peak2", -11, 9, 5, 5, 7.0, CLIFF, roof=CLIFF_TOP)]
    obstacles = [
        rock("EastSlopeRock1", 27, -20, 1.4), rock("EastSlopeRock2", 26, -3, 1.2), rock("EastSlopeRock3", 9, -23, 1.3),
        rock("SouthRock1", -20, -32, 1.5), rock("SouthRock2", 14, -40, 1.2),
        rock("NorthRock1", -13, 40, 1.4), rock("NorthRock2", 14, 46, 1.5), rock("NorthRock3", 20, 30, 1.2),
        rock("NorthRock4", -24, 52, 1.1), rock("RoadRock", -27.5, 30, 1.2),
        pine("Pine1", -27, -50), pine("Pine2", -25, -44, 1.1), pine("Pine3", 26, -56), pine("Pine4", 24, -62, 0.9),
        pine("Pine5", -6, 48, 1.1), pine("Pine6", 8, 56), pine("Pine7", 26, 50, 1.2), pine("Pine8", -27, 62),
        pine("Pine9", 27, 70, 0.9), pine("Pine10", -17, 72, 0.9),
    ]
    scenery = [backdrop(bounds, BACKDROP_MARGIN, CLIFF)]
    scenery += [scenery_block(f"RidgeBeyondWest{i}", -40 - i * 8, 9, 12, 12, 6 + i * 2, CLIFF_TOP) for i in range(3)]
    scenery += [scenery_block(f"RidgeBeyondEast{i}", 40 + i * 8, 9, 12, 12, 7 + i * 2, CLIFF_TOP) for i in range(3)]
    scenery += [scenery_tree(f"WoodWest{i}", -34, z, 1.1, PINE) for i, z in enumerate(range(-70, 76, 12))]
    scenery += [scenery_tree(f"WoodEast{i}", 34, z, 1.1, PINE) for i, z in enumerate(range(-64, 76, 12))]
    return scene(layout, ground, terrain, walls, obstacles, scenery)


def map_fortress(layout):
    """The fortress, 70 x 160: an open approach, a wall with three gates, a courtyard inside."""
    bounds = Rect(-35, -80, 35, 80)
    ground = [ground_slab("Approach", bounds, SCORCHED)]
    gates = {"GateWest": -22, "GateMiddle": 0, "GateEast": 22}
    terrain = [
        patch("HQApron", Rect(-18, -79, 18, -61), PAVING),
        patch("Courtyard", Rect(-35, 46, 35, 80), COBBLE, lift=0.005),
        road("GateRoad", [(0, -61), (0, 40)], 5, ROAD),
        road("WestRoad", [(0, -40), (-22, -10), (-22, 40)], 4, ROAD),
        road("EastRoad", [(0, -40), (22, -10), (22, 40)], 4, ROAD),
    ]
    craters = [(-8, -30, 4), (9, -14, 3.5), (-15, 0, 3), (14, 12, 4.5), (-6, 22, 3), (27, -48, 3.5),
               (-27, -58, 3), (5, -44, 2.5), (-30, 10, 3.5), (30, 0, 2.5), (10, 30, 3), (-12, 34, 2.5)]
    terrain += [disc(f"Crater{i + 1}", x, z, d, CRATER, lift=0.012) for i, (x, z, d) in enumerate(craters)]
    wall_pieces = [("WallWest", Rect(-35, 40, -26, 46)), ("WallMiddleWest", Rect(-18, 40, -4, 46)),
                   ("WallMiddleEast", Rect(4, 40, 18, 46)), ("WallEast", Rect(26, 40, 35, 46))]
    walls = [crenellated(name, rect, 6.0, FORTRESS, FORTRESS_TOP) for name, rect in wall_pieces]
    for gate, x in gates.items():
        for side, offset in (("West", -5.5), ("East", 5.5)):
            walls.append(wall_box(f"{gate}Tower{side}", x + offset, 43, 3, 9, 8.0, FORTRESS, roof=FORTRESS_TOP))
    walls += [
        # The keep stands back against the north edge, so the parade ground before it runs
        # straight down to the middle gate.
        wall("Keep", Rect(-6, 76.5, 6, 80), 10.0, FORTRESS, roof=IRON),
        wall("HallWest", Rect(-35, 50, -30, 76), 5.0, FORTRESS_TOP, roof=ROOF_SLATE),
        wall("HallEast", Rect(30, 50, 35, 76), 5.0, FORTRESS_TOP, roof=ROOF_SLATE),
        wall("ArmouryWest", Rect(-22, 52, -14, 60), 4.0, STONE_DARK, roof=ROOF_SLATE),
        wall("ArmouryEast", Rect(14, 52, 22, 60), 4.0, STONE_DARK, roof=ROOF_SLATE),
        # Shelled farm buildings on the approach: the only hard cover south of the wall.
        wall("RuinedFarmhouse", Rect(-31, -38, -25, -32), 2.5, STONE, roof=ROOF_BROWN),
        wall("RuinedBarn", Rect(25, 4, 31, 10), 3.0, STONE_DARK, roof=ROOF_BROWN),
    ]
    # Tank traps: rows of iron crosses with gaps a unit can take, so they slow and split a
    # line rather than stop it.
    traps = [(x, -5) for x in (-30, -26.5, -23, -19.5, -16, -12.5)] + [(x, -5) for x in (12.5, 16, 19.5, 23, 26.5, 30)]
    traps += [(x, 19) for x in (-14, -10.5, -7.5)] + [(x, 19) for x in (7.5, 10.5, 14)]
    traps += [(-10, -36), (-7, -38), (12, -36), (15, -38), (-28, -44), (28, -42), (-3, 30), (3, 30)]
    walls += [wall_box(f"TankTrap{i + 1:02d}", x, z, 1.2, 1.2, 1.2, IRON, yaw=45) for i, (x, z) in enumerate(traps)]
    obstacles = [
        rock("Rubble1", -20, -60, 1.5, STONE_DARK), rock("Rubble2", 22, -62, 1.3, STONE_DARK),
        rock("Rubble3", -31, -20, 1.2, STONE_DARK), rock("Rubble4", 31, -26, 1.4, STONE_DARK),
        rock("Rubble5", 8, -2, 1.0, STONE_DARK), round_obstacle("Cistern", -9, 49, 2.5, 1.5, STONE),
        crate("SupplyStackWest", -10, 68, 2.5, 3), crate("SupplyStackEast", 10, 68, 3, 2.5),
        # Sandbags north of the depots and the radio station: low, so they slow but hide nothing.
        hedge("SandbagsWest", Rect(-27, -13.6, -18, -12.4), 0.9, SANDBAG),
        hedge("SandbagsEast", Rect(18, -13.6, 27, -12.4), 0.9, SANDBAG),
        hedge("SandbagsRadio", Rect(-4, 15.4, 4, 16.6), 0.9, SANDBAG),
    ]
    scenery = [backdrop(bounds, BACKDROP_MARGIN, SCORCHED)]
    scenery += [scenery_block("CurtainNorth", 0, 81.5, 78, 3, 7, FORTRESS),
                scenery_block("TowerNW", -37, 81, 6, 6, 10, FORTRESS_TOP),
                scenery_block("TowerNE", 37, 81, 6, 6, 10, FORTRESS_TOP),
                scenery_block("CurtainWest", -37, 63, 3, 34, 7, FORTRESS),
                scenery_block("CurtainEast", 37, 63, 3, 34, 7, FORTRESS),
                scenery_block("TowerWest", -37, 43, 6, 8, 9, FORTRESS_TOP),
                scenery_block("TowerEast", 37, 43, 6, 8, 9, FORTRESS_TOP)]
    return scene(layout, ground, terrain, walls, obstacles, scenery)


MAPS = {
    "Map_Plains": map_plains,
    "Map_Valley": map_valley,
    "Map_Town": map_town,
    "Map_Ridge": map_ridge,
    "Map_Fortress": map_fortress,
}


# --- output ------------------------------------------------------------------------------


def dump_node(value, indent):
    """One node per line; a node's children each on a line of their own below it."""
    if "children" not in value:
        return " " * indent + json.dumps(value, ensure_ascii=False)
    head = {key: item for key, item in value.items() if key != "children"}
    text = json.dumps(head, ensure_ascii=False)[:-1]
    children = ",\n".join(dump_node(child, indent + 2) for child in value["children"])
    return " " * indent + text + ', "children": [\n' + children + "\n" + " " * indent + "]}"


def dump_scene(content):
    objects = ",\n".join(dump_node(item, 4) for item in content["objects"])
    return '{\n  "name": ' + json.dumps(content["name"]) + ',\n  "objects": [\n' + objects + "\n  ]\n}\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--assets", type=Path, default=Path(__file__).resolve().parent.parent / "assets")
    parser.add_argument("--check", action="store_true", help="write nothing; exit 1 when a scene is missing or stale")
    args = parser.parse_args()
    layouts = read_layouts(args.assets)
    unknown = sorted(set(layouts) - set(MAPS))
    if unknown:
        print("no layout for map scene(s): " + ", ".join(unknown), file=sys.stderr)
        return 1
    stale = []
    for name in sorted(layouts):
        text = dump_scene(MAPS[name](layouts[name]))
        target = args.assets / "Scenes" / f"{name}.scene.json"
        if target.exists() and target.read_text(encoding="utf-8") == text:
            continue
        stale.append(name)
        if not args.check:
            target.write_text(text, encoding="utf-8")
            print(f"wrote {target} (bake Graphs/{name} again)")
    if args.check and stale:
        print("missing or stale: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

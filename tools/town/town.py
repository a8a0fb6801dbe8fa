"""The town the ten levels are played in: its streets, its blocks of buildings and the places the
levels name, as mesh models (one per block or place, drawn in one draw each) and prefabs (one per
block or place, with the block's solids merged into one mesh collider and its street furniture).

The town is a grid of streets 90 m apart: north-south streets at x = -180, -90, 0, 90, 180 and
east-west ones at z = -90, 0, 90, 180, 270 (+z is north). Roads are 10 m wide at the level of 0,
between kerbs 0.15 m high; pavements are 4 m wide, and behind them each block's plot is 72 m
square. East of the town lie the container yard and the harbour, north of it the road out of town
runs through fields to z = 720, and the east-west street z = 90 runs out of town westwards too.

The roads are one mesh collider and everything of a block or place another, so the town costs the
physics a few dozen colliders however much it holds.
"""
import json
import math

from gltf import Mesh, Node, glb

STREETS_X = [-180, -90, 0, 90, 180]
STREETS_Z = [-90, 0, 90, 180, 270]
ROAD = 5.0       # half a road's width
PAVEMENT = 4.0
KERB = 0.15
EDGE = ROAD + PAVEMENT  # from a street's middle to the plot behind its pavement
STOREY = 3.0     # and a window bay: the facade textures repeat every 3 m
# Roads beyond the grid: the avenue out west, the road out of town north, and the street into the
# container yard east.
EXTRA_ROADS = [
    ("AvenueWest", "z", 90, -240, -180),
    ("NorthRoad", "x", 0, 270, 720),
]
HARBOUR = (189.0, 262.0)  # the container yard's x, up to the quay edge
TOWN_Z = (STREETS_Z[0] - EDGE, STREETS_Z[-1] + EDGE)


class Random:
    """A small linear congruential generator, so that the town is the same on every machine."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x7FFFFFFF

    def pick(self, items):
        return items[int(self.next() * len(items)) % len(items)]

    def between(self, low, high):
        return low + (high - low) * self.next()


def r2(v):
    return round(v, 3)


class Place:
    """A block or place being built: its model, its solids for two merged colliders (its ground,
    and what stands on it), and its furniture. A car's wheels and the officer's feet look for the
    ground with short rays many times a frame; with the ground a collider of its own, of a few
    triangles, those rays never search the buildings' many."""

    def __init__(self, name):
        self.name = name
        self.mesh = Mesh()
        self.ground = Mesh()  # triangles of the ground's collider, in the world's axes
        self.solid = Mesh()   # and of everything standing on it
        self.props = []       # (model, materials, position, yaw, collides as a box (centre, size) or None)

    # Ground ------------------------------------------------------------------------------------
    def ground_solid(self, x0, z0, x1, z1, y):
        """Ground for the collider, facing up."""
        self.ground.quad("", (x0, y, z0), (x1, y, z0), (x1, y, z1), (x0, y, z1), (0, 1, 0))

    def raised(self, x0, z0, x1, z1, material="Paving", kerbs=True):
        """Ground raised to the kerb's height, with its kerb faces."""
        y = KERB
        self.mesh.quad(material, (x0, y, z0), (x1, y, z0), (x1, y, z1), (x0, y, z1), (0, 1, 0))
        self.ground_solid(x0, z0, x1, z1, y)
        if kerbs:
            for a, b, facing in (((x0, z0), (x1, z0), (0, 0, -1)), ((x1, z0), (x1, z1), (1, 0, 0)),
                                 ((x1, z1), (x0, z1), (0, 0, 1)), ((x0, z1), (x0, z0), (-1, 0, 0))):
                self.mesh.quad("Kerb", (a[0], 0, a[1]), (b[0], 0, b[1]), (b[0], y, b[1]), (a[0], y, a[1]), facing)
                self.ground.quad("", (a[0], 0, a[1]), (b[0], 0, b[1]), (b[0], y, b[1]), (a[0], y, a[1]), facing)

    def flat(self, x0, z0, x1, z1, material, y=0.0, solid=True):
        self.mesh.quad(material, (x0, y, z0), (x1, y, z0), (x1, y, z1), (x0, y, z1), (0, 1, 0))
        if solid:
            self.ground_solid(x0, z0, x1, z1, y)

    # Buildings ---------------------------------------------------------------------------------
    def building(self, x0, z0, x1, z1, storeys, wall, roof="Roof", doors=(), openings=(), shopfront=None,
                 base=KERB, solid=True):
        """A block of `storeys` storeys on the footprint, its walls in `wall` and a flat roof with a
        parapet. `doors` are (side, along) pairs: side "n", "s", "e" or "w" and the door's middle
        along that side. `openings` are (side, start, end) gaps in the walls, to walk in by (the
        building is hollow, its floor the ground). A `shopfront` material glazes the ground storey."""
        top = base + storeys * STOREY
        sides = {
            "s": ((x0, z0), (x1, z0), (0, 0, -1)),
            "e": ((x1, z0), (x1, z1), (1, 0, 0)),
            "n": ((x1, z1), (x0, z1), (0, 0, 1)),
            "w": ((x0, z1), (x0, z0), (-1, 0, 0)),
        }
        for side, (a, b, facing) in sides.items():
            length = math.hypot(b[0] - a[0], b[1] - a[1])
            gaps = sorted((start, end) for s, start, end in openings if s == side)
            pieces, at = [], 0.0
            for start, end in gaps:
                pieces.append((at, start, True))
                pieces.append((start, end, False))
                at = end
            pieces.append((at, length, True))
            for start, end, closed in pieces:
                if end - start <= 0.01:
                    continue
                p = (a[0] + (b[0] - a[0]) * start / length, a[1] + (b[1] - a[1]) * start / length)
                q = (a[0] + (b[0] - a[0]) * end / length, a[1] + (b[1] - a[1]) * end / length)
                bottom = base if closed else base + 3.0  # a gap leaves a lintel over it
                if shopfront and closed:
                    self.mesh.quad(shopfront, (p[0], base, p[1]), (q[0], base, q[1]), (q[0], base + 3, q[1]),
                                   (p[0], base + 3, p[1]), facing)
                    bottom = base + 3
                self.mesh.quad(wall, (p[0], bottom, p[1]), (q[0], bottom, q[1]), (q[0], top, q[1]),
                               (p[0], top, p[1]), facing)
                if solid:
                    low = base if closed else base + 3.0
                    self.solid.quad("", (p[0], low, p[1]), (q[0], low, q[1]), (q[0], top, q[1]), (p[0], top, p[1]),
                                    facing)
        self.mesh.quad(roof, (x0, top, z0), (x1, top, z0), (x1, top, z1), (x0, top, z1), (0, 1, 0))
        if solid:
            self.solid.quad("", (x0, top, z0), (x1, top, z0), (x1, top, z1), (x0, top, z1), (0, 1, 0))
        # A parapet round the roof and a cornice line under it.
        for a, b, facing in sides.values():
            self.mesh.quad("Trim", (a[0], top, a[1]), (b[0], top, b[1]), (b[0], top + 0.5, b[1]),
                           (a[0], top + 0.5, a[1]), facing)
        for side, along in doors:
            a, b, facing = sides[side]
            length = math.hypot(b[0] - a[0], b[1] - a[1])
            t = along / length
            cx, cz = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
            out = 0.06
            w, h = 1.3, 2.3
            if side in "ns":
                self.mesh.box("Door", (cx, base + h / 2, cz + facing[2] * out), (w, h, 0.12))
                self.mesh.box("Trim", (cx, base + h + 0.12, cz + facing[2] * out), (w + 0.5, 0.2, 0.16))
            else:
                self.mesh.box("Door", (cx + facing[0] * out, base + h / 2, cz), (0.12, h, w))
                self.mesh.box("Trim", (cx + facing[0] * out, base + h + 0.12, cz), (0.16, 0.2, w + 0.5))
        return top

    def box(self, material, centre, size, solid=True):
        self.mesh.box(material, centre, size)
        if solid:
            self.solid.box("", centre, size)

    # Furniture ---------------------------------------------------------------------------------
    def prop(self, model, position, yaw=0, materials=(), collider=None):
        self.props.append((model, list(materials), position, yaw, collider))
        if collider:
            centre, size = collider
            c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
            # The box turned with the prop, as the collider's triangles.
            half = [size[0] / 2, size[1] / 2, size[2] / 2]
            corners = {}
            for i, (dx, dy, dz) in enumerate([(-1, -1, -1), (1, -1, -1), (1, -1, 1), (-1, -1, 1),
                                              (-1, 1, -1), (1, 1, -1), (1, 1, 1), (-1, 1, 1)]):
                lx, ly, lz = centre[0] + dx * half[0], centre[1] + dy * half[1], centre[2] + dz * half[2]
                corners[i] = (position[0] + lx * c + lz * s, position[1] + ly, position[2] - lx * s + lz * c)
            for a, b, cc, d in ((4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)):
                self.solid.quad("", corners[a], corners[b], corners[cc], corners[d])

    def lamp(self, x, z, yaw):
        self.prop("StreetLight", (x, KERB, z), yaw, collider=((0, 2.5, 0), (0.3, 5, 0.3)))

    def tree(self, x, z, y=KERB, kind=0):
        self.prop("Tree" if kind == 0 else "Pine", (x, y, z), (x * 37 + z * 11) % 360,
                  collider=((0, 1.5, 0), (0.5, 3, 0.5)))

    # Output ------------------------------------------------------------------------------------
    def model(self):
        return glb(Node(self.name, self.mesh))

    @staticmethod
    def collider(solid):
        positions, indices, index = [], [], {}
        for part in solid.parts.values():
            ps, _, idx = part
            for i in idx:
                key = ps[i]
                if key not in index:
                    index[key] = len(positions)
                    positions.append([r2(v) for v in key])
                indices.append(index[key])
        return {"type": "MeshCollider", "vertices": positions, "triangles": indices}

    def prefab(self):
        components = [{"type": "Renderer", "model": self.name, "drawColliders": False}]
        if not self.solid.empty():
            components.insert(0, self.collider(self.solid))
        children = []
        if not self.ground.empty():
            children.append({"name": "Ground", "components": [self.collider(self.ground),
                                                               {"type": "Renderer", "drawColliders": False}]})
        counts = {}
        for model, materials, position, yaw, _ in self.props:
            counts[model] = counts.get(model, 0) + 1
            entry = {"name": "%s%d" % (model, counts[model]), "position": [r2(v) for v in position]}
            if yaw:
                entry["rotation"] = [0, r2(yaw), 0]
            renderer = {"type": "Renderer", "model": model, "drawColliders": False}
            if materials:
                renderer["materials"] = materials
            entry["components"] = [renderer]
            children.append(entry)
        prefab = {"name": self.name, "components": components}
        if children:
            prefab["children"] = children
        return prefab


def plot(column, row):
    """The plot of a block behind its pavements: x0, z0, x1, z1."""
    return (STREETS_X[column] + EDGE, STREETS_Z[row] + EDGE, STREETS_X[column + 1] - EDGE, STREETS_Z[row + 1] - EDGE)


def pavement_ring(place, column, row, skip=()):
    """The block raised from road edge to road edge, and its street lights along the pavements."""
    x0, z0, x1, z1 = (STREETS_X[column] + ROAD, STREETS_Z[row] + ROAD, STREETS_X[column + 1] - ROAD,
                      STREETS_Z[row + 1] - ROAD)
    place.raised(x0, z0, x1, z1)
    for i in range(3):
        t = 15 + i * 30
        place.lamp(x0 + t, z0 + 0.6, 0)
        place.lamp(x0 + t, z1 - 0.6, 180)
        place.lamp(x0 + 0.6, z0 + t, 90)
        place.lamp(x1 - 0.6, z0 + t, 270)


WALLS = ["BrickRed", "BrickBrown", "PlasterCream", "PlasterBlue", "PlasterWhite", "BrickGrey"]


def snap(v):
    return round(v / STOREY) * STOREY


def perimeter_buildings(place, x0, z0, x1, z1, rng, sides="nsew", depth=15, shops=False, low=2, high=6):
    """Buildings along the sides of a plot, each a few bays wide and of its own height, facing out
    with a door to the street."""
    def row(side):
        if side in "ns":
            length, start = x1 - x0, x0
        else:
            length, start = z1 - z0, z0
        at = 0.0
        while at < length - 5:
            width = min(snap(rng.between(9, 21)), length - at)
            if length - at - width < 8:
                width = length - at
            storeys = int(rng.between(low, high + 0.99))
            wall = rng.pick(WALLS)
            a, b = start + at, start + at + width
            door_at = snap(width / 2) or width / 2
            front = shops and rng.next() < 0.6
            if side == "s":
                place.building(a, z0, b, z0 + depth, storeys, wall, doors=[("s", door_at)],
                               shopfront="Shopfront" if front else None)
            elif side == "n":
                place.building(a, z1 - depth, b, z1, storeys, wall, doors=[("n", width - door_at)],
                               shopfront="Shopfront" if front else None)
            elif side == "w":
                place.building(x0, a, x0 + depth, b, storeys, wall, doors=[("w", width - door_at)],
                               shopfront="Shopfront" if front else None)
            else:
                place.building(x1 - depth, a, x1, b, storeys, wall, doors=[("e", door_at)],
                               shopfront="Shopfront" if front else None)
            at += width
    # North and south rows run the plot's whole width; east and west rows fit between them.
    if "s" in sides:
        row("s")
    if "n" in sides:
        row("n")
    inner_z0 = z0 + (depth if "s" in sides else 0)
    inner_z1 = z1 - (depth if "n" in sides else 0)
    for side in "we":
        if side in sides:
            saved = (z0, z1)
            z0, z1 = inner_z0, inner_z1
            row(side)
            z0, z1 = saved


def courtyard(place, x0, z0, x1, z1, rng):
    for i in range(3):
        place.tree(rng.between(x0 + 4, x1 - 4), rng.between(z0 + 4, z1 - 4))


def town_block(column, row, seed, shops=False, low=2, high=6):
    place = Place("TownBlock%d%d" % (column, row))
    pavement_ring(place, column, row)
    x0, z0, x1, z1 = plot(column, row)
    rng = Random(seed)
    perimeter_buildings(place, x0, z0, x1, z1, rng, shops=shops, low=low, high=high)
    courtyard(place, x0 + 15, z0 + 15, x1 - 15, z1 - 15, rng)
    return place


# The places the levels name ----------------------------------------------------------------------

def police_station():
    """Block (-90..0, 0..90): the station, its yard off the street x = 0 with the patrol cars, and
    the offices. The yard's front office (doorway, shelter, window, crate) is each level's Station
    prefab, set here by the levels: its doorway is the station's door at (-24, 51)."""
    place = Place("PoliceStation")
    x0, z0, x1, z1 = -85.0, 5.0, -5.0, 85.0
    # The yard, at the road's level: from the street to the station's front, z 22..50.
    yard = (-33.0, 22.0, -5.0, 50.5)
    place.raised(x0, z0, x1, yard[1])
    place.raised(x0, yard[3], x1, z1)
    place.raised(x0, yard[1], yard[0], yard[3])
    place.flat(yard[0], yard[1], yard[2], yard[3], "YardAsphalt", y=0.0)
    # The station: its front at z = 51.25 with the doorway of the Station prefab at x -27.5..-20.5.
    place.building(-75, 51.25, -12, 80, 3, "BrickBlue", openings=[("s", 47.5, 54.5)], doors=[("s", 60)])
    place.box("PoliceSign", (-24, 6.0, 51.0), (6.0, 1.2, 0.3), solid=False)
    place.box("Trim", (-24, 9.8, 51.1), (2.0, 0.1, 0.1), solid=False)
    place.building(-85, 5, -48, 20, 2, "PlasterWhite", doors=[("s", 18)])
    place.building(-45, 5, -5, 18, 2, "BrickGrey", doors=[("s", 21)])
    # The yard's fence along the street, with its gate, and the parked patrol cars.
    for z in (24.0, 49.0):
        place.box("Fence", (-6.0, 1.0, z), (2.0, 2.0, 0.4))
    place.box("Fence", (-33.0, 1.0, 36.0), (0.4, 2.0, 28.0))
    for i, x in enumerate((-31.0, -28.0)):
        place.prop("PoliceCar", (x, 0.45, 26.5 + i * 0.3), 0, ["PatrolLivery"], ((0, 0.5, 0), (1.8, 1.0, 4.2)))
    place.prop("PoliceVan", (-13.0, 0.45, 27.0), 90, ["PatrolLivery"], ((0, 0.6, 0), (2.0, 1.3, 5.0)))
    place.prop("Barrier", (-5.5, KERB, 22.5), 0)
    for x in range(-80, -5, 15):
        place.lamp(x, z0 + 0.6, 0)
        place.lamp(x, z1 - 0.6, 180)
    for z in range(20, 85, 30):
        place.lamp(x0 + 0.6, z, 90)
    place.lamp(-5.6, 60, 270)
    place.lamp(-5.6, 80, 270)
    place.lamp(-5.6, 12, 270)
    return place


def market():
    """Block (-90..0, 90..180): the market square on the street x = 0, its stalls in rows, and the
    old market hall behind."""
    place = Place("Market")
    pavement_ring(place, 1, 2)
    x0, z0, x1, z1 = plot(1, 2)
    rng = Random(7)
    perimeter_buildings(place, x0, z0, x1, z1, rng, sides="nsw", depth=14, shops=True, low=2, high=4)
    place.building(-60, 105, -40, 160, 2, "BrickBrown", doors=[("e", 27)], roof="RoofTiles")
    # The stalls: two rows under striped awnings, fruit by the street, fish beyond.
    for i, z in enumerate((112, 119, 126, 133, 140, 147, 154)):
        for j, x in enumerate((-14.5, -24.5)):
            goods = ["StallRed"] if (i + j) % 2 else ["StallBlue"]
            place.prop("MarketStall", (x, KERB, z), 90, goods, ((0, 1.1, 0), (1.6, 2.2, 3.0)))
    for z in (108, 160):
        place.prop("Bench", (-34, KERB, z), 90, collider=((0, 0.45, 0), (0.6, 0.9, 2.0)))
    place.tree(-33, 128)
    place.tree(-33, 140)
    return place


def bank_block():
    """Block (0..90, 0..90): the bank on the street z = 0, its door on its forecourt, its counter and
    vault inside, a yard behind; shops along the north."""
    place = Place("Bank")
    pavement_ring(place, 2, 1)
    x0, z0, x1, z1 = plot(2, 1)
    rng = Random(11)
    perimeter_buildings(place, x0, z0 + 45, x1, z1, rng, sides="n", depth=15, shops=True, low=2, high=5)
    # The bank: a wide glazed entrance between columns, a pediment over them.
    place.building(36, 14, 78, 45, 3, "Stone", openings=[("s", 6.5, 16.5)])
    for x in (38.0, 41.0, 54.0, 57.0):
        place.box("Stone", (x, KERB + 3.0, 12.6), (0.9, 6.0, 0.9))
    place.box("Stone", (47.5, KERB + 6.4, 12.8), (21, 0.8, 2.2))
    place.box("BankSign", (47.5, KERB + 7.6, 13.9), (10, 1.0, 0.2), solid=False)
    # Inside: the counter beside the way in, the vault's door at the back.
    place.box("Wood", (67, KERB + 0.55, 22.5), (8, 1.1, 1.0))
    place.box("Steel", (60, KERB + 1.2, 44.7), (3.0, 2.4, 0.3))
    place.prop("Bench", (20, KERB, 12), 0, collider=((0, 0.45, 0), (2.0, 0.9, 0.6)))
    place.tree(15, 30)
    place.tree(15, 42)
    place.tree(28, 52)
    return place


def warehouse_block():
    """Block (90..180, 0..90): the old warehouse, its loading door on the yard, the site office by
    the gate, and a fence round it."""
    place = Place("Warehouse")
    pavement_ring(place, 3, 1)
    x0, z0, x1, z1 = plot(3, 1)
    place.flat(x0 + 5, z0 + 1, x1 - 1, z1 - 5, "Concrete", y=KERB + 0.01, solid=False)
    place.building(134, 26, 170, 74, 3, "MetalRust", roof="Metal", openings=[("s", 2, 12)])
    place.building(118, 13, 132, 24, 1, "PlasterCream", doors=[("s", 7)])
    for x in (145, 150, 155, 160):
        place.box("Crate", (x, KERB + 0.6, 22), (1.2, 1.2, 1.2))
    for z in range(30, 80, 8):
        place.box("Fence", (x0 + 1, 1.0, z), (0.2, 2.0, 7.6))
    place.prop("Barrier", (104, KERB, 10.5), 0)
    place.prop("Car", (112, 0.6, 40), 15, ["VanLivery"], ((0, 0.5, 0), (1.8, 1.0, 4.2)))
    return place


def square_block():
    """Block (0..90, 90..180): the town square: lawns, trees, a fountain and a statue, benches, the
    town hall on its north side."""
    place = Place("TownSquare")
    pavement_ring(place, 2, 2)
    x0, z0, x1, z1 = plot(2, 2)
    place.building(20, 150, 70, 171, 4, "Stone", doors=[("s", 25)], roof="RoofTiles")
    place.box("Stone", (45, KERB + 13.5, 160), (6, 3, 6))
    place.box("ClockFace", (45, KERB + 13.5, 156.9), (2.5, 2.5, 0.1), solid=False)
    for (a, b, c, d) in ((12, 102, 40, 124), (50, 102, 78, 124), (12, 130, 40, 146), (50, 130, 78, 146)):
        place.flat(a, b, c, d, "Lawn", y=KERB + 0.02, solid=False)
    place.box("Stone", (45, KERB + 0.35, 127), (8, 0.7, 8))
    place.box("Water", (45, KERB + 0.72, 127), (7, 0.04, 7), solid=False)
    place.box("Bronze", (45, KERB + 2.5, 127), (0.8, 3.6, 0.8))
    for x, z in ((14, 104), (38, 104), (52, 104), (76, 104), (14, 144), (76, 144), (38, 144), (52, 144)):
        place.tree(x, z)
    for x in (30, 60):
        for z in (126, 128):
            place.prop("Bench", (x, KERB, z), 90 if z == 126 else 270, collider=((0, 0.45, 0), (2.0, 0.9, 0.6)))
    return place


def witness_street():
    """Block (90..180, 90..180): houses with front gardens along the avenue z = 90, the witness's
    among them."""
    place = Place("WitnessStreet")
    pavement_ring(place, 3, 2)
    x0, z0, x1, z1 = plot(3, 2)
    rng = Random(23)
    # Terraced houses behind front gardens, the witness's with the green door at (130.5, 112).
    for i, x in enumerate(range(99, 168, 9)):
        wall = ["BrickRed", "PlasterCream", "BrickBrown", "PlasterBlue"][i % 4]
        place.building(x, 112, x + 9, 124, 2, wall, roof="RoofTiles")
        place.box("DoorGreen" if x == 126 else "Door", (x + 4.5, KERB + 1.15, 111.93), (1.3, 2.3, 0.12), solid=False)
        place.flat(x + 0.4, 100, x + 8.6, 110, "Lawn", y=KERB + 0.02, solid=False)
    perimeter_buildings(place, x0, z0 + 40, x1, z1, rng, sides="nwe", depth=14, low=2, high=5)
    return place


def breakin_block():
    """Block (-180..-90, -90..0): a street of small shops and houses on the street z = 0, one of them
    broken into: its front door on the street, its back door on the yard behind."""
    place = Place("BreakIn")
    pavement_ring(place, 0, 0)
    x0, z0, x1, z1 = plot(0, 0)
    rng = Random(31)
    place.building(-152, -20, -138, -13, 2, "PlasterWhite", openings=[("n", 6, 8), ("s", 6, 8)],
                   shopfront="Shopfront")
    for z in (-13.06, -19.94):
        place.box("DoorOpen", (-145, KERB + 1.15, z), (2.0, 2.3, 0.02), solid=False)
    place.box("Glass", (-141.5, KERB + 1.4, -12.85), (2.5, 1.6, 0.1), solid=False)  # the broken window
    place.box("Tape", (-145, KERB + 1.0, -11.0), (5.0, 0.08, 0.05), solid=False)
    for x, width in ((-171, 19), (-137, 12), (-125, 14), (-111, 12)):
        place.building(x, -27, x + width, -9 - 0.0, int(rng.between(2, 4.99)), rng.pick(WALLS),
                       doors=[("n", width / 2)], shopfront="Shopfront")
    perimeter_buildings(place, x0, z0, x1, z1 - 30, rng, sides="swe", depth=14)
    place.prop("Bin", (-147.5, KERB, -22.5), 0, collider=((0, 0.6, 0), (1.0, 1.2, 0.8)))
    return place


def gang_lot():
    """Block (-180..-90, 0..90): a car lot behind a chain fence off the street x = -180, where the
    gang keeps its cars; houses behind."""
    place = Place("GangLot")
    pavement_ring(place, 0, 1)
    x0, z0, x1, z1 = plot(0, 1)
    rng = Random(37)
    place.flat(-171, 45, -140, 81, "YardAsphalt", y=KERB + 0.01, solid=False)
    for z in (47, 55, 63, 71):
        place.prop("Car", (-146, 0.6, z), 270, [rng.pick(["StolenCar", "VanLivery", "CarBlue", "CarGreen"])],
                   ((0, 0.5, 0), (1.8, 1.0, 4.2)))
    place.building(-171, 9, -140, 35, 1, "MetalRust", roof="Metal", openings=[("n", 8, 20)])
    for z in range(48, 82, 6):
        place.box("Fence", (-139.5, 1.1, z), (0.1, 2.2, 5.8))
    perimeter_buildings(place, -135, z0, x1, z1, rng, sides="nse", depth=14)
    return place


def hideout_block():
    """Block (-180..-90, 180..270): the car thieves' hideout, a run-down garage off the street z = 180
    with a forecourt, behind the scrapyard's fence."""
    place = Place("Hideout")
    pavement_ring(place, 0, 3)
    x0, z0, x1, z1 = plot(0, 3)
    rng = Random(41)
    place.flat(-130, 189, -96, 200, "YardAsphalt", y=KERB + 0.01, solid=False)
    place.building(-130, 200, -100, 222, 2, "MetalRust", roof="Metal", openings=[("s", 9, 21)])
    place.box("Door", (-115, KERB + 1.5, 200.2), (11.5, 3.0, 0.1), solid=False)
    for x in range(-170, -132, 6):
        place.box("Fence", (x, 1.1, 195), (5.8, 2.2, 0.1))
    for i, (x, z) in enumerate(((-160, 215), (-150, 228), (-162, 240))):
        place.prop("Car", (x, 0.6, z), 30 * i + 10, ["CarWreck"], ((0, 0.5, 0), (1.8, 1.0, 4.2)))
    perimeter_buildings(place, x0, 232, x1, z1, rng, sides="n", depth=14, low=1, high=3)
    return place


def harbour():
    """East of the town: the container yard from the street x = 180 to the quay, its stacks and the
    gantry cranes over the water."""
    place = Place("Harbour")
    x0, x1 = HARBOUR
    z0, z1 = TOWN_Z
    place.raised(180 + ROAD, z0, x0, z1)  # the pavement along the street
    place.flat(x0, z0, x1, z1, "Concrete", y=KERB)
    place.ground.quad("", (x1, 0, z0), (x1, -3, z0), (x1, -3, z1), (x1, 0, z1))
    place.mesh.quad("QuayWall", (x1, KERB, z0), (x1, -3, z0), (x1, -3, z1), (x1, KERB, z1), (1, 0, 0))
    place.flat(x1, z0 - 200, x1 + 500, z1 + 200, "Water", y=-1.0, solid=False)
    rng = Random(43)
    colours = ["ContainerRed", "ContainerBlue", "ContainerGreen", "ContainerYellow"]
    for zrow in range(-80, 270, 16):
        if 70 <= zrow <= 140:  # the open yard by the gate, where the smugglers meet
            continue
        for x in (205.0, 222.0, 239.0):
            stack = int(rng.between(1, 3.99))
            for level in range(stack):
                place.prop("Container", (x, KERB + level * 2.6, zrow), 90, [rng.pick(colours)],
                           ((0, 1.3, 0), (2.44, 2.6, 6.06)))
    for i, z in enumerate((-40, 60, 170, 250)):
        place.prop("Crane", (256.0, KERB, z), 90)
    place.prop("Barrier", (186.5, KERB, 95), 90)
    for z in range(-90, 280, 30):
        place.lamp(185.6, z, 270)
    place.building(240, 96, 258, 112, 2, "PlasterWhite", doors=[("w", 8)])
    return place


def outer_pavements():
    """The pavements along the town's outer streets, on the side away from the blocks, open where
    the roads run out of town."""
    place = Place("OuterPavements")
    west, east = STREETS_X[0], STREETS_X[-1]
    south, north = STREETS_Z[0], STREETS_Z[-1]
    place.raised(west - EDGE, south - EDGE, east + ROAD, south - ROAD)
    place.raised(west - EDGE, north + ROAD, -ROAD, north + EDGE)
    place.raised(ROAD, north + ROAD, east + ROAD, north + EDGE)
    place.raised(west - EDGE, south - ROAD, west - ROAD, 90 - ROAD)
    place.raised(west - EDGE, 90 + ROAD, west - ROAD, north + ROAD)
    for x in range(-170, 180, 30):
        place.lamp(x, south - EDGE + 0.6 + 3.2, 180)
    for z in range(-80, 270, 30):
        if abs(z - 90) > 10:
            place.lamp(west - EDGE + 3.8, z, 270)
    return place


def countryside():
    """North of the town: fields either side of the road out of town, hedges and trees along it, and
    the lay-by where the getaway is run down; west and south, the outskirts' grass."""
    place = Place("Countryside")
    z0, z1 = TOWN_Z[1], 720.0
    place.flat(-80, z0, -ROAD, z1, "Field")
    place.flat(ROAD, z0, 80, z1, "Field")
    place.flat(-400, -300, -189, 300, "Grass", y=-0.05, solid=False)
    place.flat(-189, -300, 262, TOWN_Z[0], "Grass", y=-0.05, solid=False)
    place.flat(-400, 300, -80, 900, "Grass", y=-0.05, solid=False)
    place.flat(80, 279, 262, 900, "Grass", y=-0.05, solid=False)
    place.flat(-80, 720, 80, 900, "Grass", y=-0.05, solid=False)
    for z in range(290, 720, 24):
        place.tree(-9.0, z, y=0.0, kind=1)
        place.tree(9.0, z + 12, y=0.0, kind=1)
    for z in range(300, 720, 60):
        place.box("Hedge", (-40, 0.6, z), (70, 1.2, 0.8))
        place.box("Hedge", (40, 0.6, z + 30), (70, 1.2, 0.8))
    place.box("FarmBarn", (45, 3.0, 500), (14, 6, 24))
    # Trees on the outskirts, where nobody walks, are only seen: a solid out there would widen the
    # place's collider round the whole town, and every cast in it would have to look into it.
    for x, z in ((-205, 120), (-215, 60), (-200, 20), (-220, 150), (-150, -130), (-60, -120), (40, -125),
                 (130, -128)):
        place.prop("Tree", (x, 0.0, z), (x * 37 + z * 11) % 360)
    return place


# The streets ------------------------------------------------------------------------------------

def streets():
    """Every road's asphalt, lane lines and crossings, as a Place: its collider the roads' surface."""
    place = Place("TownStreets")
    mesh = place.mesh
    x_lo, x_hi = STREETS_X[0] - ROAD, STREETS_X[-1] + ROAD
    z_lo, z_hi = STREETS_Z[0] - ROAD, STREETS_Z[-1] + ROAD
    runs = [("x", x, z_lo, z_hi) for x in STREETS_X] + [("z", z, x_lo, x_hi) for z in STREETS_Z]
    runs += [(axis, at, a, b) for _, axis, at, a, b in EXTRA_ROADS]

    def rect(material, a0, a1, b0, b1, y, axis, solid=False):
        """A rectangle a0..a1 across and b0..b1 along a street running along `axis`."""
        if axis == "x":
            corners = ((a0, y, b0), (a1, y, b0), (a1, y, b1), (a0, y, b1))
        else:
            corners = ((b0, y, a0), (b1, y, a0), (b1, y, a1), (b0, y, a1))
        mesh.quad(material, *corners, facing=(0, 1, 0))
        if solid:
            place.ground_solid(corners[0][0], corners[0][2], corners[2][0], corners[2][2], y)

    for axis, at, a, b in runs:
        others = STREETS_Z if axis == "x" else STREETS_X
        cuts = sorted({a, b} | {c for c in others if a < c < b})
        for s0, s1 in zip(cuts, cuts[1:]):
            inner0 = s0 + (ROAD if s0 in others else 0)
            inner1 = s1 - (ROAD if s1 in others else 0)
            rect("Asphalt", at - ROAD, at + ROAD, inner0, inner1, 0.0, axis, solid=True)
            # A dashed line down the middle, solid edge lines, a zebra at each junction.
            d = inner0 + 6
            while d + 3 < inner1 - 6:
                rect("Marking", at - 0.08, at + 0.08, d, d + 3, 0.012, axis)
                d += 6
            for side in (-1, 1):
                rect("Marking", at + side * (ROAD - 0.45) - 0.06, at + side * (ROAD - 0.45) + 0.06, inner0 + 1,
                     inner1 - 1, 0.012, axis)
            for end, sign in ((inner0, 1), (inner1, -1)):
                if (end == inner0 and s0 not in others) or (end == inner1 and s1 not in others):
                    continue
                for k in range(6):
                    z_start = end + sign * 1.0
                    stripe0 = at - ROAD + 0.6 + k * 1.5
                    rect("Marking", stripe0, stripe0 + 0.7, min(z_start, z_start + sign * 3),
                         max(z_start, z_start + sign * 3), 0.013, axis)
    for x in STREETS_X:
        for z in STREETS_Z:
            rect("Asphalt", x - ROAD, x + ROAD, z - ROAD, z + ROAD, 0.0, "x", solid=True)
    return place


# Output --------------------------------------------------------------------------------------------

def places():
    """Every block and place of the town, each a Place, and the streets. The roads' and the outer
    pavements' solids are shared out among the blocks and places they run along, so that a car or
    the officer anywhere meets the colliders of the few places around him, never one the size of
    the town."""
    cells = {(1, 1): police_station(), (1, 2): market(), (2, 1): bank_block(), (3, 1): warehouse_block(),
             (2, 2): square_block(), (3, 2): witness_street(), (0, 0): breakin_block(), (0, 1): gang_lot(),
             (0, 3): hideout_block()}
    seed = 100
    for column in range(4):
        for row in range(4):
            if (column, row) not in cells:
                cells[(column, row)] = town_block(column, row, seed + column * 7 + row, shops=row in (1, 2))
    east, north, pavements, roads = harbour(), countryside(), outer_pavements(), streets()

    def owner(x, z):
        if x > STREETS_X[-1] + EDGE:
            return east
        if z > STREETS_Z[-1] + EDGE:
            return north
        column = min(3, max(0, int((x - STREETS_X[0]) // 90)))
        row = min(3, max(0, int((z - STREETS_Z[0]) // 90)))
        return cells[(column, row)]

    for source in (pavements, roads):
        for mesh, kind in ((source.ground, "ground"), (source.solid, "solid")):
            for positions, _, indices in mesh.parts.values():
                for i in range(0, len(indices), 3):
                    a, b, c = (positions[indices[i + k]] for k in range(3))
                    place = owner((a[0] + b[0] + c[0]) / 3, (a[2] + b[2] + c[2]) / 3)
                    getattr(place, kind).triangle("", a, b, c)
        source.ground, source.solid = Mesh(), Mesh()
    return [roads] + [cells[key] for key in sorted(cells)] + [east, pavements, north]


def prefab_text(prefab):
    """A prefab's text: its root's members, then each child on a line of its own."""
    children = prefab.get("children", [])
    head = {key: value for key, value in prefab.items() if key != "children"}
    lines = ["{"]
    members = ['  "%s": %s' % (key, json.dumps(value)) for key, value in head.items()]
    if children:
        members.append('  "children": [\n' + ",\n".join("    " + json.dumps(child) for child in children) + "\n  ]")
    lines.append(",\n".join(members))
    lines.append("}")
    return ("\n".join(lines) + "\n").encode()


def content(routes):
    """The town's files under content/, by path: its models and its prefabs, and the root prefab
    "Town" that places them all and the levels' `routes` (markers the drives pass, by level)."""
    files = {}
    town_children = []
    for place in places():
        files["models/%s.glb" % place.name] = place.model()
        files["prefabs/%s.json" % place.name] = prefab_text(place.prefab())
        town_children.append({"prefab": place.name, "name": place.name})
    route_children = []
    for level, points in routes:
        route_children.append({"name": "Drive%d" % level, "children": [
            {"name": str(i + 1), "position": [r2(v) for v in p]} for i, p in enumerate(points)]})
    town_children.append({"name": "Routes", "children": route_children})
    files["prefabs/Town.json"] = prefab_text({"name": "Town", "children": town_children})
    return files

"""Low-poly meshes and the glTF 2.0 binary files (.glb) they are written in.

A Mesh gathers flat-shaded triangles by material; a Model is a tree of nodes, each with a mesh or
none, and animation clips that turn and move the nodes. Everything is in the game's own axes (+x
right, +y up, +z ahead) and in metres, and every number is rounded, so the same model is always
the same bytes.
"""
import json
import math
import struct


def rounded(value, places=5):
    value = round(value, places)
    return 0.0 if value == 0 else value


class Mesh:
    """Triangles by material name ("" for the renderer's own first material)."""

    def __init__(self):
        self.parts = {}

    def triangle(self, material, a, b, c, normal=None):
        """A triangle a b c; given a `normal`, it is wound about it by the right hand (as a mesh
        collider's ground must be, upwards), whatever the order of the corners."""
        turning = cross(sub(b, a), sub(c, a))
        if normal is None:
            normal = unit(turning)
        elif sum(turning[i] * normal[i] for i in range(3)) < 0:
            b, c = c, b
        part = self.parts.setdefault(material, ([], [], []))
        positions, normals, indices = part
        for p in (a, b, c):
            indices.append(len(positions))
            positions.append(tuple(rounded(x) for x in p))
            normals.append(tuple(rounded(x) for x in normal))

    def quad(self, material, a, b, c, d, facing=None):
        """A quad a b c d, its normal by the right hand, or turned to `facing` if given (and the
        quad wound to match)."""
        normal = unit(cross(sub(b, a), sub(d, a)))
        if facing is not None and sum(normal[i] * facing[i] for i in range(3)) < 0:
            normal = tuple(-x for x in normal)
        self.triangle(material, a, b, c, normal)
        self.triangle(material, a, c, d, normal)

    def box(self, material, centre, size, skip=()):
        """An axis-aligned box; `skip` names faces left out ("bottom", "top", "left", "right",
        "back", "front")."""
        lo = [centre[i] - size[i] / 2 for i in range(3)]
        hi = [centre[i] + size[i] / 2 for i in range(3)]
        self.frustum(material, lo, hi, lo, hi, skip)

    def frustum(self, material, low, high, top_low, top_high, skip=()):
        """A six-sided solid whose bottom spans low..high in x and z at low[1] and whose top spans
        top_low..top_high at high[1]: a box, or a car's cabin narrowing to its roof."""
        y0, y1 = low[1], high[1]
        b = [(low[0], y0, low[2]), (high[0], y0, low[2]), (high[0], y0, high[2]), (low[0], y0, high[2])]
        t = [(top_low[0], y1, top_low[2]), (top_high[0], y1, top_low[2]), (top_high[0], y1, top_high[2]),
             (top_low[0], y1, top_high[2])]
        faces = {
            "bottom": (b[0], b[1], b[2], b[3]),
            "top": (t[3], t[2], t[1], t[0]),
            "back": (b[1], b[0], t[0], t[1]),
            "front": (b[3], b[2], t[2], t[3]),
            "left": (b[0], b[3], t[3], t[0]),
            "right": (b[2], b[1], t[1], t[2]),
        }
        for name, corners in faces.items():
            if name not in skip:
                self.quad(material, *corners)

    def cylinder(self, material, centre, radius, length, axis="y", segments=10):
        """A cylinder along `axis` ("x", "y" or "z") through `centre`, its ends closed."""
        k = "xyz".index(axis)
        u_axis, v_axis = [i for i in range(3) if i != k]

        def point(angle, along):
            p = list(centre)
            p[k] += along
            p[u_axis] += radius * math.cos(angle)
            p[v_axis] += radius * math.sin(angle)
            return tuple(p)

        half = length / 2
        for i in range(segments):
            a0, a1 = 2 * math.pi * i / segments, 2 * math.pi * (i + 1) / segments
            outward = sub(point((a0 + a1) / 2, 0), centre)
            self.quad(material, point(a0, -half), point(a1, -half), point(a1, half), point(a0, half), outward)
            for along in (-half, half):
                middle = list(centre)
                middle[k] += along
                end = [0, 0, 0]
                end[k] = 1 if along > 0 else -1
                self.triangle(material, tuple(middle), point(a0, along), point(a1, along), tuple(end))

    def merge(self, other, offset=(0, 0, 0)):
        for material, (positions, normals, indices) in other.parts.items():
            for i in range(0, len(indices), 3):
                a, b, c = (tuple(positions[indices[i + k]][j] + offset[j] for j in range(3)) for k in range(3))
                self.triangle(material, a, b, c, normals[indices[i]])

    def empty(self):
        return not self.parts


class Node:
    def __init__(self, name, mesh=None, translation=(0, 0, 0), rotation=None, children=()):
        self.name = name
        self.mesh = mesh
        self.translation = translation
        self.rotation = rotation
        self.children = list(children)


class Clip:
    """Keys of node rotations (quaternions x, y, z, w) and translations by time."""

    def __init__(self, name):
        self.name = name
        self.channels = []  # (node name, "rotation" | "translation", times, values)

    def key(self, node, path, times, values):
        self.channels.append((node, path, list(times), [tuple(v) for v in values]))


def turn(axis, degrees):
    """A quaternion (x, y, z, w) turning `degrees` about the axis "x", "y" or "z"."""
    half = math.radians(degrees) / 2
    s = math.sin(half)
    x, y, z = {"x": (s, 0, 0), "y": (0, s, 0), "z": (0, 0, s)}[axis]
    return (rounded(x), rounded(y), rounded(z), rounded(math.cos(half)))


def sub(a, b):
    return tuple(a[i] - b[i] for i in range(3))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(v):
    length = math.sqrt(sum(x * x for x in v)) or 1.0
    return tuple(x / length for x in v)


class _Buffer:
    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def add(self, values, fmt, count, kind, component, bounds=False):
        while len(self.data) % 4:
            self.data.append(0)
        offset = len(self.data)
        flat = [x for v in values for x in (v if isinstance(v, tuple) else (v,))]
        self.data += struct.pack("<%d%s" % (len(flat), fmt), *flat)
        self.views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(self.data) - offset})
        accessor = {"bufferView": len(self.views) - 1, "componentType": component, "count": count, "type": kind}
        if bounds:
            width = len(values[0]) if isinstance(values[0], tuple) else 1
            columns = [[v[i] if isinstance(v, tuple) else v for v in values] for i in range(width)]
            accessor["min"] = [min(c) for c in columns]
            accessor["max"] = [max(c) for c in columns]
        self.accessors.append(accessor)
        return len(self.accessors) - 1


def glb(root, clips=()):
    """The bytes of a .glb file holding the node tree under `root` and its clips."""
    buffer = _Buffer()
    materials, meshes, nodes = [], [], []

    def material_index(name):
        if name not in materials:
            materials.append(name)
        return materials.index(name)

    def add_node(node):
        index = len(nodes)
        entry = {"name": node.name}
        if any(node.translation):
            entry["translation"] = [rounded(x) for x in node.translation]
        if node.rotation and node.rotation != (0, 0, 0, 1):
            entry["rotation"] = list(node.rotation)
        nodes.append(entry)
        if node.mesh is not None and not node.mesh.empty():
            primitives = []
            for name in sorted(node.mesh.parts):
                positions, normals, indices = node.mesh.parts[name]
                primitive = {"attributes": {
                    "POSITION": buffer.add(positions, "f", len(positions), "VEC3", 5126, bounds=True),
                    "NORMAL": buffer.add(normals, "f", len(normals), "VEC3", 5126)}}
                wide = len(positions) > 65535
                primitive["indices"] = buffer.add(indices, "I" if wide else "H", len(indices), "SCALAR",
                                                  5125 if wide else 5123)
                if name:
                    primitive["material"] = material_index(name)
                primitives.append(primitive)
            meshes.append({"primitives": primitives})
            entry["mesh"] = len(meshes) - 1
        children = [add_node(child) for child in node.children]
        if children:
            entry["children"] = children
        return index

    add_node(root)
    by_name = {node["name"]: i for i, node in enumerate(nodes)}
    animations = []
    for clip in clips:
        samplers, channels = [], []
        for node, path, times, values in clip.channels:
            width = len(values[0])
            samplers.append({"input": buffer.add([rounded(t) for t in times], "f", len(times), "SCALAR", 5126,
                                                 bounds=True),
                             "output": buffer.add([tuple(rounded(x) for x in v) for v in values], "f", len(values),
                                                  "VEC4" if width == 4 else "VEC3", 5126),
                             "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": by_name[node], "path": path}})
        animations.append({"name": clip.name, "samplers": samplers, "channels": channels})
    while len(buffer.data) % 4:
        buffer.data.append(0)
    document = {"asset": {"version": "2.0", "generator": "tools/town"}, "scene": 0, "scenes": [{"nodes": [0]}],
                "nodes": nodes, "buffers": [{"byteLength": len(buffer.data)}], "bufferViews": buffer.views,
                "accessors": buffer.accessors}
    if meshes:
        document["meshes"] = meshes
    if materials:
        document["materials"] = [{"name": name} for name in materials]
    if animations:
        document["animations"] = animations
    text = json.dumps(document, separators=(",", ":"), sort_keys=True).encode()
    text += b" " * (-len(text) % 4)
    body = bytes(buffer.data)
    total = 12 + 8 + len(text) + 8 + len(body)
    return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<I4s", len(text), b"JSON") + text +
            struct.pack("<I4s", len(body), b"BIN\0") + body)

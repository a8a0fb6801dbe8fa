"""The town's furniture, each a small mesh model drawn instanced: street lights, trees, benches,
barriers, market stalls, containers, gantry cranes and bins. Origins are at the foot, +z the front
(a street light's arm reaches out along -z, over the road it stands by)."""
from gltf import Mesh, Node, glb


def street_light():
    mesh = Mesh()
    mesh.box("Post", (0, 2.6, 0), (0.16, 5.2, 0.16), skip=("bottom",))
    mesh.box("Post", (0, 5.1, -0.9), (0.12, 0.12, 1.9), skip=("front",))
    mesh.box("Lamp", (0, 5.02, -1.8), (0.34, 0.12, 0.56))
    return mesh


def tree():
    mesh = Mesh()
    mesh.cylinder("Bark", (0, 1.4, 0), 0.18, 2.8, segments=6)
    mesh.frustum("Leaves", (-1.6, 2.2, -1.6), (1.6, 4.2, 1.6), (-2.1, 0, -2.1), (2.1, 0, 2.1))
    mesh.frustum("Leaves", (-2.1, 4.2, -2.1), (2.1, 5.6, 2.1), (-1.2, 0, -1.2), (1.2, 0, 1.2))
    mesh.frustum("Leaves", (-1.2, 5.6, -1.2), (1.2, 6.4, 1.2), (-0.4, 0, -0.4), (0.4, 0, 0.4))
    return mesh


def pine():
    mesh = Mesh()
    mesh.cylinder("Bark", (0, 1.0, 0), 0.15, 2.0, segments=6)
    for y0, y1, low, high in ((1.2, 3.4, 1.8, 0.9), (3.0, 5.2, 1.4, 0.6), (4.8, 7.0, 1.0, 0.1)):
        mesh.frustum("PineLeaves", (-low, y0, -low), (low, y1, low), (-high, 0, -high), (high, 0, high))
    return mesh


def bench():
    mesh = Mesh()
    mesh.box("Wood", (0, 0.45, 0), (2.0, 0.08, 0.5))
    mesh.box("Wood", (0, 0.75, -0.22), (2.0, 0.4, 0.06))
    for x in (-0.85, 0.85):
        mesh.box("Post", (x, 0.22, 0), (0.08, 0.44, 0.46))
    return mesh


def barrier():
    mesh = Mesh()
    for x in (-2.0, 2.0):
        mesh.box("Post", (x, 0.5, 0), (0.2, 1.0, 0.2))
    for i in range(8):
        material = "Barrier" if i % 2 == 0 else "BarrierStripe"
        mesh.box(material, (-1.75 + i * 0.5, 0.9, 0), (0.5, 0.18, 0.12))
    return mesh


def market_stall():
    mesh = Mesh()
    for x in (-1.4, 1.4):
        for z in (-0.7, 0.7):
            mesh.box("Post", (x, 1.1, z), (0.08, 2.2, 0.08))
    mesh.frustum("", (-1.6, 2.2, -0.9), (1.6, 2.5, 0.9), (-1.6, 0, -0.2), (1.6, 0, 0.6))
    mesh.box("Wood", (0, 0.85, 0.3), (2.8, 0.1, 1.0))
    mesh.box("Wood", (0, 0.42, 0.3), (2.6, 0.84, 0.8))
    for i, x in enumerate((-1.0, -0.35, 0.3, 0.95)):
        mesh.box("Produce" if i % 2 == 0 else "Greens", (x, 1.0, 0.35), (0.5, 0.2, 0.6))
    return mesh


def container():
    mesh = Mesh()
    mesh.box("", (0, 1.3, 0), (2.44, 2.6, 6.06))
    mesh.box("Trim", (0, 1.3, 3.04), (2.3, 2.4, 0.04))
    for x in (-0.6, 0.6):
        mesh.box("Post", (x, 1.3, 3.07), (0.05, 2.3, 0.04))
    return mesh


def crane():
    mesh = Mesh()
    for x in (-6.0, 6.0):
        for z in (-4.0, 4.0):
            mesh.box("CraneYellow", (x, 14.0, z), (1.0, 28.0, 1.0))
    for z in (-4.0, 4.0):
        mesh.box("CraneYellow", (0, 28.0, z), (13.0, 1.2, 1.2))
    mesh.box("CraneYellow", (10.0, 30.0, 0), (46.0, 1.6, 2.0))
    mesh.box("Trim", (3.0, 26.5, 0), (3.0, 2.4, 2.4))
    mesh.box("Post", (20.0, 24.0, 0), (0.1, 10.0, 0.1))
    return mesh


def bin_():
    mesh = Mesh()
    mesh.box("BinGreen", (0, 0.55, 0), (1.0, 1.1, 0.8))
    mesh.box("Trim", (0, 1.14, 0), (1.04, 0.08, 0.84))
    return mesh


PROPS = {
    "StreetLight": street_light,
    "Tree": tree,
    "Pine": pine,
    "Bench": bench,
    "Barrier": barrier,
    "MarketStall": market_stall,
    "Container": container,
    "Crane": crane,
    "Bin": bin_,
}


def models():
    return {name: glb(Node(name, make())) for name, make in PROPS.items()}

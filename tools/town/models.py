"""The game's mesh models: the cars, with wheels that roll and steer, and the people, whose limbs
swing as they walk and run.

A car's origin is 0.45 m above the ground, where its body rides; a person's is at the feet. Both
face +z. Materials are names of content/looks.json; "" is the renderer's own first material (a
car's livery, a person's clothes).
"""
import math

from gltf import Clip, Mesh, Node, glb, turn

# Body shapes of the vehicle screen's cars and the others in the streets: width, length, body
# height, cabin height, wheel track and wheelbase (from the vehicle controllers' mount points).
CARS = {
    "PoliceCar": dict(width=1.8, length=4.2, body=0.55, cabin=0.42, track=0.78, base=1.302, police=True),
    "Car": dict(width=1.8, length=4.2, body=0.55, cabin=0.42, track=0.78, base=1.302, police=False),
    "PoliceSuv": dict(width=2.0, length=4.6, body=0.77, cabin=0.56, track=0.88, base=1.426, police=True),
    "PoliceVan": dict(width=2.0, length=5.0, body=0.88, cabin=0.64, track=0.88, base=1.55, police=True),
}
WHEEL_RADIUS = 0.35
WHEEL_WIDTH = 0.28
WHEEL_Y = -0.1


def wheel():
    mesh = Mesh()
    mesh.cylinder("Tyre", (0, 0, 0), WHEEL_RADIUS, WHEEL_WIDTH, axis="x", segments=12)
    mesh.cylinder("Rim", (0, 0, 0), 0.2, WHEEL_WIDTH + 0.02, axis="x", segments=8)
    # A spoke across the rim, so that a rolling wheel shows it rolls.
    mesh.box("Trim", (0, 0, 0), (WHEEL_WIDTH + 0.04, 0.36, 0.07))
    return mesh


def car(width, length, body, cabin, track, base, police):
    mesh = Mesh()
    bottom = 0.05
    top = bottom + body
    half_w, half_l = width / 2, length / 2
    mesh.box("", (0, bottom + body / 2, 0), (width, body, length))
    # The cabin narrows to its roof, the windscreen raked back.
    front, back = half_l * 0.45, -half_l * 0.62
    inset = 0.06 * width
    mesh.frustum("Glass", (-half_w + inset, top, back), (half_w - inset, top + cabin, front),
                 (-half_w + 2 * inset, 0, back + 0.12), (half_w - 2 * inset, 0, front - 0.45), skip=("bottom", "top"))
    roof_y = top + cabin
    mesh.box("", (0, roof_y + 0.025, (back + 0.12 + front - 0.45) / 2),
             (width - 4 * inset, 0.05, front - 0.45 - back - 0.12))
    for z in (half_l + 0.03, -half_l - 0.03):
        mesh.box("Trim", (0, bottom + 0.15, z), (width, 0.22, 0.08))
    for x in (half_w * 0.68, -half_w * 0.68):
        mesh.box("Headlight", (x, top - 0.09, half_l + 0.01), (0.36, 0.12, 0.04))
        mesh.box("Taillight", (x * 1.05, top - 0.09, -half_l - 0.01), (0.32, 0.12, 0.04))
    # Dark wheel arches under the body's sides.
    for x in (half_w - 0.02, -half_w + 0.02):
        for z in (base, -base):
            mesh.box("Trim", (x, bottom + 0.12, z), (0.04, 0.24, 2 * WHEEL_RADIUS + 0.16))
    if police:
        for x in (half_w + 0.005, -half_w - 0.005):
            mesh.box("CarStripe", (x, bottom + body / 2, 0), (0.02, 0.14, length * 0.8))
        bar_z = (back + 0.12 + front - 0.45) / 2
        mesh.box("Trim", (0, roof_y + 0.1, bar_z), (width * 0.66, 0.1, 0.26))
        mesh.box("LampRedOff", (0.25, roof_y + 0.17, bar_z), (0.42, 0.06, 0.22))
        mesh.box("LampBlueOff", (-0.25, roof_y + 0.17, bar_z), (0.42, 0.06, 0.22))
    brakes = Mesh()
    for x in (half_w * 0.68, -half_w * 0.68):
        brakes.box("BrakeLight", (x * 1.05, top - 0.09, -half_l - 0.02), (0.34, 0.14, 0.04))
    children = [Node("BrakeLights", brakes)]
    for side, x in (("Left", -track), ("Right", track)):
        for end, z in (("Front", base), ("Rear", -base)):
            children.append(Node("Wheel%s%s" % (end, side), wheel(), translation=(x, WHEEL_Y, z)))
    return glb(Node("Body", mesh, children=children))


# A person, from the feet: hips at 0.92 m, shoulders at 1.45 m, head at 1.62 m.
HIPS = 0.92


def person(officer):
    torso = Mesh()
    torso.box("", (0, 0.28, 0), (0.46, 0.56, 0.26))
    torso.box("Trim" if officer else "", (0, 0.02, 0), (0.48, 0.08, 0.28))
    if officer:
        torso.box("Badge", (0.12, 0.42, 0.135), (0.07, 0.08, 0.02))
    head = Mesh()
    head.box("Skin", (0, 0.1, 0), (0.1, 0.08, 0.1))
    head.box("Skin", (0, 0.26, 0), (0.24, 0.26, 0.24))
    if officer:
        head.box("OfficerCap", (0, 0.41, 0.02), (0.27, 0.07, 0.29))
        head.box("OfficerCap", (0, 0.385, 0.16), (0.24, 0.02, 0.1))
    else:
        head.box("Hair", (0, 0.38, -0.01), (0.25, 0.06, 0.25))

    def arm():
        mesh = Mesh()
        mesh.box("", (0, -0.26, 0), (0.12, 0.52, 0.13))
        mesh.box("Skin", (0, -0.57, 0), (0.1, 0.1, 0.1))
        return mesh

    def leg():
        mesh = Mesh()
        mesh.box("Trousers", (0, -0.42, 0), (0.17, 0.84, 0.2))
        mesh.box("Shoe", (0, -0.87, 0.04), (0.17, 0.08, 0.28))
        return mesh

    spine = Node("Spine", torso, children=[
        Node("Head", head, translation=(0, 0.56, 0)),
        Node("ArmLeft", arm(), translation=(-0.3, 0.53, 0)),
        Node("ArmRight", arm(), translation=(0.3, 0.53, 0)),
    ])
    hips = Node("Hips", None, translation=(0, HIPS, 0), children=[
        spine,
        Node("LegLeft", leg(), translation=(-0.11, 0, 0)),
        Node("LegRight", leg(), translation=(0.11, 0, 0)),
    ])
    return glb(hips, person_clips())


def swing(clip, node, axis, amplitude, period, phase=0.0, bias=0.0, keys=8):
    times = [period * i / keys for i in range(keys + 1)]
    values = [turn(axis, bias + amplitude * math.sin(2 * math.pi * (t / period + phase))) for t in times]
    clip.key(node, "rotation", times, values)


def hold(clip, node, rotation, seconds=1.0):
    clip.key(node, "rotation", [0, seconds], [rotation, rotation])


def person_clips():
    idle = Clip("idle")
    swing(idle, "ArmLeft", "z", 2, 3.0)
    swing(idle, "ArmRight", "z", -2, 3.0)
    swing(idle, "Spine", "x", 1, 3.0, phase=0.25)

    walk = Clip("walk")  # a stride of two steps in 1.1 s, the NPCs' step time
    for node, sign in (("LegLeft", 1), ("LegRight", -1), ("ArmLeft", -0.8), ("ArmRight", 0.8)):
        swing(walk, node, "x", 24 * sign, 1.1)
    walk.key("Hips", "translation", [0, 0.275, 0.55, 0.825, 1.1],
             [(0, HIPS, 0), (0, HIPS + 0.03, 0), (0, HIPS, 0), (0, HIPS + 0.03, 0), (0, HIPS, 0)])

    run = Clip("run")  # two steps in 0.6 s, leaning into it
    for node, sign in (("LegLeft", 1), ("LegRight", -1), ("ArmLeft", -1), ("ArmRight", 1)):
        swing(run, node, "x", 42 * sign, 0.6)
    hold(run, "Spine", turn("x", 12), 0.6)
    run.key("Hips", "translation", [0, 0.15, 0.3, 0.45, 0.6],
             [(0, HIPS, 0), (0, HIPS + 0.06, 0), (0, HIPS, 0), (0, HIPS + 0.06, 0), (0, HIPS, 0)])

    shoot = Clip("shoot")  # both arms up ahead, the right one along the aim
    hold(shoot, "ArmRight", turn("x", -88))
    hold(shoot, "ArmLeft", (-0.58, 0.16, 0.0, 0.8))

    down = Clip("down")  # lying on his back
    hold(down, "Hips", turn("x", -88))
    down.key("Hips", "translation", [0, 1], [(0, 0.15, 0), (0, 0.15, 0)])
    hold(down, "ArmLeft", turn("z", -30))
    hold(down, "ArmRight", turn("z", 30))
    return [idle, walk, run, shoot, down]


def models():
    """Every model file of content/models/ this module makes, by name."""
    out = {name: car(**shape) for name, shape in CARS.items()}
    out["Officer"] = person(officer=True)
    out["Figure"] = person(officer=False)
    return out

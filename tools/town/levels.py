"""Where the ten levels are played in the town.

Each level was laid out along a straight road of its own: the car starting at the origin facing +z,
the officer and the station to its left, the drive's end 120 m or more ahead. That layout is kept
here as it was designed, in each level's own axes, and set into the town by frames: the start by the
station's yard, and the rest along the street the level ends on, so every distance the level's
sequences and scenarios rely on stays what it was. Between the two the drive follows the streets
by the level's route, markers the scenarios drive through.

The positions are written into content/scenes/Gameplay.json one value at a time (scene_edit.py):
the level roots at the town's origin, the objects of each level's Markers and Content, the
groups whose children keep the level's own axes (placed and turned as a whole), the level
boundaries, and the cut-scenes' places, so that each opening shows the level's own place.
"""
import math


class Frame:
    """Axes set in the town: the level's origin at `origin`, its +z turned `yaw` degrees to the
    right of north (+z)."""

    def __init__(self, origin, yaw):
        self.origin = origin
        self.yaw = yaw

    def point(self, p):
        s, c = math.sin(math.radians(self.yaw)), math.cos(math.radians(self.yaw))
        x, y, z = p
        return (self.origin[0] + z * s + x * c, self.origin[1] + y, self.origin[2] + z * c - x * s)

    def rotation(self, r):
        r = r or (0, 0, 0)
        return (r[0], (r[1] + self.yaw) % 360, r[2])


# The station's yard: the car at the yard's middle facing the street x = 0, the front office
# (the Station prefab) and the door to its left.
YARD = Frame((-20, 0, 40), 90)

# Each level's objects in its own axes (position, rotation), as designed on its straight road.
OWN = {
    0: {
        "Markers/CarStart": ((0, 0.45, 0), (0, 0, 0)), "Markers/OfficerStart": ((-6, 0, -4), (0, 0, 0)),
        "Markers/Parking": ((4, 0.45, 130), (0, 0, 0)), "Markers/OfficerOut": ((-1, 0, 130), (0, 0, 0)),
        "Content/Briefing": ((-12, 0, -4), None), "Content/GetIn": ((-2.6, 0, 0), None),
        "Content/GetInEffect": ((-2.6, 0, 0), None), "Content/GetOut": ((2, 0, 118), None),
        "Content/GetOutEffect": ((2, 0, 118), None), "Content/FruitStall": ((-10, 0, 145), None),
        "Content/FishStall": ((-20, 0, 145), None), "Content/Partner": ((-15, 0, -5.5), (0, 40, 0)),
        "Content/WalkableArea": ((-8, 0, -1), None),
    },
    1: {
        "Markers/CarStart": ((0, 0.45, 0), (0, 0, 0)), "Markers/OfficerStart": ((-6, 0, -4), (0, 0, 0)),
        "Markers/Parking": ((4, 0.45, 130), (0, 0, 0)), "Markers/OfficerOut": ((-1, 0, 130), (0, 0, 0)),
        "Content/GetIn": ((-2.6, 0, 0), None), "Content/GetInEffect": ((-2.6, 0, 0), None),
        "Content/GetOut": ((2, 0, 118), None), "Content/GetOutEffect": ((2, 0, 118), None),
        "Content/FrontDoor": ((-10, 0, 145), None), "Content/BackDoor": ((-20, 0, 145), None),
    },
    2: {
        "Markers/CarStart": ((0, 0.45, 0), (0, 0, 0)), "Markers/OfficerStart": ((-6, 0, -4), (0, 0, 0)),
        "Markers/Parking": ((4, 0.45, 130), (0, 0, 0)), "Markers/OfficerOut": ((-1, 0, 130), (0, 0, 0)),
        "Content/GetIn": ((-2.6, 0, 0), None), "Content/GetInEffect": ((-2.6, 0, 0), None),
        "Content/GetOut": ((2, 0, 118), None), "Content/GetOutEffect": ((2, 0, 118), None),
        "Content/Office": ((-10, 0, 145), None), "Content/Storeroom": ((-20, 0, 160), None),
        "Content/LoadingBay": ((-30, 0, 160), None),
    },
    3: {
        "Markers/CarStart": ((0, 0.45, 0), (0, 0, 0)), "Markers/OfficerStart": ((-8, 0, -4), (0, 0, 0)),
        "Markers/Parking": ((4, 0.45, 320), (0, 0, 0)), "Markers/OfficerOut": ((-1, 0, 320), (0, 0, 0)),
        "Content/Checkpoint0": ((0, 0, 30), None), "Content/Checkpoint1": ((0, 0, 70), None),
        "Content/Checkpoint2": ((0, 0, 110), None), "Content/Checkpoint3": ((0, 0, 150), None),
        "Content/Checkpoint4": ((0, 0, 190), None), "Content/PickUpPoint": ((0, 0, 226), None),
        "Content/Arrow3": ((-8, 0, 60), None), "Content/Arrow4": ((8, 0, 100), None),
        "Content/Arrow5": ((-8, 0, 140), None), "Content/Arrow8": ((8, 0, 64), None),
        "Content/Arrow9": ((-8, 0, 104), None), "Content/Arrow10": ((8, 0, 144), None),
        "Content/Arrow11": ((-8, 0, 180), None), "Content/Arrow12": ((8, 0, 216), None),
        "Content/Arrow13": ((-8, 0, 76), None), "Content/Arrow14": ((8, 0, 116), None),
        "Content/Arrow15": ((-8, 0, 156), None), "Content/Arrow16": ((8, 0, 184), None),
        "Content/Arrow17": ((-8, 0, 220), None), "Content/Arrow18": ((8, 0, 80), None),
        "Content/Arrow19": ((-8, 0, 120), None), "Content/Arrow20": ((8, 0, 160), None),
        "Content/Arrow21": ((-8, 0, 196), None), "Content/PickUpBay": ((3, 0.45, 236), (0, 0, 0)),
        "Content/PickUpCamera": ((15, 3, 228), (0, 0, 0)), "Content/Witness": ((11, 0, 237), (0, 0, 0)),
        "Content/WitnessPath": ((0, 0, 0), (0, 0, 0)),
        "Content/BarrierGate": ((0, 0, 270), None), "Content/Barrier": ((4, 0, 278), None),
        "Content/GetOut": ((2, 0, 310), None), "Content/GetOutEffect": ((2, 0, 310), None),
        "Content/WitnessHome": ((-10, 0, 335), None), "Content/Statement": ((-18, 0, 320), None),
        # The last objective is round the car door, so an officer walking back reaches it before
        # the get-in, which leaves him at the wheel of a car he cannot drive.
        "Content/GetIn": ((2.6, 0, 320), None), "Content/GetInEffect": ((2.6, 0, 320), None),
        "Content/BackAtTheCar": ((1.6, 0, 320), None), "Content/Crowd0": ((-6, 0, 300), None),
        "Content/Crowd1": ((-6, 0, 360), None),
    },
    4: {
        "Markers/CarStart": ((0, 0.45, 0), (0, 0, 0)), "Markers/OfficerStart": ((-6, 0, -4), (0, 0, 0)),
        "Markers/Parking": ((4, 0.45, 130), (0, 0, 0)), "Markers/OfficerOut": ((-5, 0, 150), (0, 0, 0)),
        "Content/GetIn": ((-2.6, 0, 0), None), "Content/GetInEffect": ((-2.6, 0, 0), None),
        "Content/ChaseApproach": ((0, 0, 125), None), "Content/ThievesCar": ((0, 0.45, 150), None),
    },
    5: {
        "Markers/CarStart": ((0, 0.45, 0), (0, 0, 0)), "Markers/OfficerStart": ((-6, 0, -4), (0, 0, 0)),
        "Markers/Parking": ((4, 0.45, 130), (0, 0, 0)), "Markers/OfficerOut": ((-1, 0, 130), (0, 0, 0)),
        "Content/GetIn": ((-2.6, 0, 0), None), "Content/GetInEffect": ((-2.6, 0, 0), None),
        "Content/GetOut": ((2, 0, 118), None), "Content/GetOutEffect": ((2, 0, 118), None),
        "Content/Entrance": ((-10, 0, 145), None), "Content/Counter": ((-20, 0, 160), None),
        "Content/Vault": ((-30, 0, 160), None), "Content/BankPatrol": ((0, 0, 0), (0, 0, 0)),
        "Content/BankGuard": ((-45, 0, 134), (0, 0, 0)), "Content/DoorGuard": ((-17, 0, 140), (0, -30, 0)),
        "Content/WalkableArea": ((-32, 0, 156), None),
    },
    6: {
        "Markers/CarStart": ((0, 0.45, 0), (0, 0, 0)), "Markers/OfficerStart": ((-6, 0, -4), (0, 0, 0)),
        "Markers/Parking": ((4, 0.45, 130), (0, 0, 0)), "Markers/OfficerOut": ((-5, 0, 150), (0, 0, 0)),
        "Content/GetIn": ((-2.6, 0, 0), None), "Content/GetInEffect": ((-2.6, 0, 0), None),
        "Content/ChaseApproach": ((0, 0, 125), None), "Content/GetawayCar": ((0, 0.45, 150), None),
        "Content/Wallet": ((-12, 0, 160), None), "Content/Bag": ((-20, 0, 172), None),
        "Content/Phone": ((-30, 0, 172), None), "Content/ThiefHideout": ((45, 0, 185), (0, -120, 0)),
        "Content/ThiefAmbush": ((-5, 0, 150), None), "Content/WalkableArea": ((9.5, 0, 167), None),
    },
    7: {
        "Markers/CarStart": ((0, 0.45, 0), (0, 0, 0)), "Markers/OfficerStart": ((-8, 0, -4), (0, 0, 0)),
        "Markers/Parking": ((4, 0.45, 130), (0, 0, 0)), "Content/AmbushApproach": ((0, 0, 88), None),
        "Content/Ambush": ((0, 0, 98), None), "Content/HideoutApproach": ((0, 0, 208), None),
        "Content/Hideout": ((0, 0, 218), None), "AttackCar": ((6, 0.45, 106), None),
        "CarThieves": ((5, 0, 222), None),
    },
    8: {
        "Markers/CarStart": ((0, 0.45, 0), (0, 0, 0)), "Markers/OfficerStart": ((-6, 0, -4), (0, 0, 0)),
        "Markers/Parking": ((4, 0.45, 130), (0, 0, 0)), "Markers/OfficerOut": ((-1, 0, 130), (0, 0, 0)),
        "Content/GetIn": ((-2.6, 0, 0), None), "Content/GetInEffect": ((-2.6, 0, 0), None),
        "Content/GetOut": ((2, 0, 118), None), "Content/GetOutEffect": ((2, 0, 118), None),
        "Content/RedContainer": ((-10, 0, 145), None), "Content/BlueContainer": ((-20, 0, 160), None),
        "Content/Crane": ((-30, 0, 160), None), "Content/ContainerYard": ((0, 0, 0), (0, 0, 0)),
    },
    9: {
        "Markers/CarStart": ((0, 0.45, 0), (0, 0, 0)), "Markers/OfficerStart": ((-8, 0, -4), (0, 0, 0)),
        "Markers/Parking": ((4, 0.45, 130), (0, 0, 0)), "Markers/OfficerOut": ((-5, 0, 150), (0, 0, 0)),
        "Content/ChaseApproach": ((0, 0, 125), None), "Content/GangCar": ((0, 0.45, 150), None),
        "Content/Loot": ((-12, 0, 165), None), "Content/Map": ((-22, 0, 165), None),
    },
}

# What of a level stands at the station: where the officer starts, and for the levels begun on
# foot the car in the yard and its door. The rest lies along the level's last street.
AT_THE_STATION = {"Markers/OfficerStart", "Markers/CarStart", "Content/GetIn", "Content/GetInEffect",
                  "Content/Briefing", "Content/Partner"}
STARTS_DRIVING = {3, 7, 9}

# The street each level ends on, as the frame its own axes are set in. Where the officer is put
# beside a rammed car, 5 m to its left, the car's line runs half a metre right of the middle, so
# that he stands on the road.
LEGS = {
    0: Frame((0, 0, -10), 0),         # north up the street x = 0 to the market
    1: Frame((0, 0, -1.5), 270),      # west along z = 0 to the break-in, across town
    2: Frame((-20, 0, 1.5), 90),      # east along z = 0 to the old warehouse
    3: Frame((-200, 0, 90), 90),      # in from the west along the avenue z = 90, the witness's street
    4: Frame((90.5, 0, -10), 0),      # north up x = 90 past the square
    5: Frame((-100, 0, 1.5), 90),     # east along z = 0 to the bank
    6: Frame((0.5, 0, 300), 0),       # north out of town
    7: Frame((110, 0, 178), 270),     # west along z = 180 to the hideout
    8: Frame((181.5, 0, 250), 180),   # south down x = 180 along the container yard
    9: Frame((-180.5, 0, 230), 180),  # south down x = -180 to the gang's car lot
}

# The turns of each drive from the yard, in order: the car stops at each and turns for the next.
ROUTES = {
    0: [(-4, 0, 40)],
    1: [(-3, 0, 40), (-2.5, 0, 4)],
    2: [(-3, 0, 40), (-2.5, 0, 6)],
    4: [(-4, 0, 40), (2.5, 0, 83), (86, 0, 87.5)],
    5: [(-3, 0, 40), (-2.5, 0, 6)],
    6: [(-4, 0, 40)],
    8: [(-4, 0, 40), (2.5, 0, 173), (176, 0, 177.5)],
}

# The areas the NPCs of a level walk (its navigation mesh is made over them only): their sizes in the
# level's own axes, along x and z (the town's axes swap them where the level's are turned a quarter),
# and whether the area is the station's, where level 0's partner waits.
WALKABLE = {0: ((40, 28), True), 5: ((62, 52), False), 6: ((81, 46), False)}

# Each level's boundary: its centre and size (the level fails when the player leaves it).
AREAS = {
    0: ((-30, 0, 90), (300, 40, 480)), 1: ((-70, 0, 20), (300, 40, 480)), 2: ((60, 0, 20), (300, 40, 480)),
    3: ((-20, 0, 90), (480, 40, 300)), 4: ((40, 0, 90), (300, 40, 480)), 5: ((10, 0, 20), (300, 40, 480)),
    6: ((0, 0, 260), (300, 40, 480)), 7: ((0, 0, 190), (300, 40, 300)), 8: ((110, 0, 110), (340, 40, 300)),
    9: ((-150, 0, 140), (300, 40, 400)),
}

# The cut-scenes: where each one's camera stands and what it looks at.
CUT_SCENES = {
    0: ((4.0, 7.0, 22.0), (-24.0, 3.0, 50.0)),       # level 0: the station and its yard
    1: ((-124.0, 5.0, 8.0), (-145.0, 2.0, -15.0)),   # level 1: the shop broken into
    2: ((114.0, 8.0, -4.0), (150.0, 4.0, 45.0)),     # level 2: the old warehouse
    3: ((16.0, 3.5, 93.0), (37.0, 1.2, 79.0)),       # level 3: the witness waiting off the avenue
    4: ((124.0, 4.0, 90.0), (136.0, 2.0, 112.0)),    # level 3 closes at the witness's house
    5: ((98.0, 10.0, 96.0), (52.0, 2.0, 136.0)),     # level 4: the square and the stolen car
    6: ((80.0, 5.0, 122.0), (45.0, 3.0, 140.0)),     # level 4 closes on the square
    7: ((26.0, 5.0, -8.0), (57.0, 6.0, 28.0)),       # level 5: the bank
    8: ((44.0, 4.0, 3.0), (57.0, 5.0, 30.0)),        # level 5 closes at the bank's door
    9: ((124.0, 4.0, 8.0), (150.0, 3.0, 45.0)),      # level 2 closes at the warehouse
    10: ((2.5, 5.0, 390.0), (-6.0, 1.0, 460.0)),     # level 6: the road out of town
    11: ((-90.0, 5.0, 167.0), (-115.0, 2.0, 206.0)), # level 7: the thieves' hideout
    12: ((-100.0, 4.0, 186.0), (-115.0, 2.0, 206.0)),  # level 7 closes with the hideout raided
    13: ((22.0, 4.0, 170.0), (4.0, 1.0, 184.0)),     # level 7's ambush on the street
    14: ((176.0, 14.0, 58.0), (226.0, 3.0, 100.0)),  # level 8: the container yard and the harbour
    15: ((-188.0, 6.0, 102.0), (-158.0, 1.0, 62.0)), # level 9: the gang's car lot
}
# A cut-scene's camera, in the cut-scene's own axes (content/prefabs/CutScene.json).
CUT_SCENE_CAMERA = ((0.0, 3.0, -8.0), 14.0)


def turn(v, pitch, yaw):
    """A vector turned as an object of rotation [pitch, yaw, 0] turns it."""
    x, y, z = v
    p, w = math.radians(pitch), math.radians(yaw)
    y, z = y * math.cos(p) - z * math.sin(p), y * math.sin(p) + z * math.cos(p)
    x, z = x * math.cos(w) + z * math.sin(w), -x * math.sin(w) + z * math.cos(w)
    return (x, y, z)


def cut_scene_place(camera, target):
    """The position and rotation of a cut-scene whose camera stands at `camera` looking at `target`."""
    d = [target[i] - camera[i] for i in range(3)]
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = math.degrees(math.atan2(-d[1], math.hypot(d[0], d[2]))) - CUT_SCENE_CAMERA[1]
    offset = turn(CUT_SCENE_CAMERA[0], pitch, yaw)
    return tuple(camera[i] - offset[i] for i in range(3)), (pitch, yaw % 360, 0)


def placements():
    """Every value the levels set in the scene: (object path, member, value), members "position",
    "rotation" and a level boundary's "size"."""
    out = []
    for level in sorted(OWN):
        root = "Level%d" % level
        out.append((root, "position", (0, 0, 0)))
        out.append((root + "/Station", "position", YARD.origin))
        out.append((root + "/Station", "rotation", YARD.rotation(None)))
        for path, (position, rotation) in OWN[level].items():
            at_station = path in AT_THE_STATION and not (level in STARTS_DRIVING and path != "Markers/OfficerStart")
            if path == "Content/WalkableArea":
                at_station = WALKABLE[level][1]
            frame = YARD if at_station else LEGS[level]
            out.append((root + "/" + path, "position", frame.point(position)))
            if path == "Content/WalkableArea":
                across, along = WALKABLE[level][0]
                size = (along, across) if frame.yaw % 180 else (across, along)
                out.append((root + "/" + path, "WalkableArea.size", size))
            elif rotation is not None or frame.yaw:
                out.append((root + "/" + path, "rotation", frame.rotation(rotation)))
        centre, size = AREAS[level]
        out.append((root + "/Content/Area", "position", centre))
        out.append((root + "/Content/Area", "LevelBoundary.size", size))
    for index, (camera, target) in CUT_SCENES.items():
        position, rotation = cut_scene_place(camera, target)
        out.append(("CutScenes/CutScene%d" % index, "position", position))
        out.append(("CutScenes/CutScene%d" % index, "rotation", rotation))
    return out


def routes():
    return sorted(ROUTES.items())


def place_in(text):
    """The scene file's text with every placement written into it, and the paths it could not find."""
    from scene_edit import SceneFile, vector

    scene = SceneFile(text)
    missing = []
    for path, member, value in placements():
        entry = scene.find(path)
        if entry is None:
            missing.append(path)
            continue
        if "." in member:
            type_name, key = member.split(".")
            component = scene.component(entry, type_name)
            if component is None:
                missing.append(path + " " + type_name)
                continue
            scene.set_member(component, key, vector(value))
        else:
            scene.set_member(entry, member, vector(value))
    return scene.result(), missing

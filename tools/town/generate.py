#!/usr/bin/env python3
"""Makes the town the levels are played in, from nothing but this folder: the mesh models of
content/models/ (the cars, the people, the town's blocks, places, streets and furniture), the
textures of content/textures/, the town's prefabs in content/prefabs/, and the places of the ten
levels in content/scenes/Gameplay.json (positions, rotations and boundaries only, each value
written in place).

    python3 tools/town/generate.py           writes them
    python3 tools/town/generate.py --check   fails, naming each, where content/ is not what it makes

Run it after changing anything here and commit what it writes; `patrol check` then proves the
scenes and prefabs against the models, and the test "town-content" runs the check.
"""
import argparse
import pathlib
import sys

import levels
import models
import props
import textures
import town

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
SCENE = "scenes/Gameplay.json"


def content():
    """Every file this makes whole, by its path under content/."""
    files = {}
    for name, data in models.models().items():
        files["models/%s.glb" % name] = data
    for name, data in props.models().items():
        files["models/%s.glb" % name] = data
    for name, data in textures.textures().items():
        files["textures/%s.png" % name] = data
    files.update(town.content(levels.routes()))
    return files


def same(path, data, old):
    if path.endswith(".png"):
        return textures.pixels_of(data) == textures.pixels_of(old)
    return data == old


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare, do not write")
    parser.add_argument("--content", default=str(ROOT / "content"), help="the content folder")
    options = parser.parse_args()
    folder = pathlib.Path(options.content)
    files = content()
    scene = folder / SCENE
    placed, missing = levels.place_in(scene.read_text(encoding="utf-8"))
    for path in missing:
        print("town: %s has no object %s to place" % (SCENE, path), file=sys.stderr)
    if missing:
        return 1
    if options.check:
        stale = [path for path, data in sorted(files.items())
                 if not (folder / path).is_file() or not same(path, data, (folder / path).read_bytes())]
        if placed != scene.read_text(encoding="utf-8"):
            stale.append(SCENE + " (the levels' places)")
        for path in stale:
            print("town: content/%s is not what tools/town/generate.py makes; run it again" % path,
                  file=sys.stderr)
        if stale:
            return 1
        print("town: %d files and the levels' places as tools/town/generate.py makes them" % len(files))
        return 0
    for path, data in sorted(files.items()):
        target = folder / path
        target.parent.mkdir(parents=True, exist_ok=True)
        if not target.is_file() or not same(path, data, target.read_bytes()):
            target.write_bytes(data)
            print("town: wrote content/%s" % path)
    if placed != scene.read_text(encoding="utf-8"):
        scene.write_text(placed, encoding="utf-8")
        print("town: placed the levels in content/%s" % SCENE)
    return 0


if __name__ == "__main__":
    sys.exit(main())

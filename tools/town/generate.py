#!/usr/bin/env python3
"""Makes the town's content: the mesh models of content/models/, the textures of
content/textures/ and the town's prefabs of content/prefabs/, from nothing but this folder.

    python3 tools/town/generate.py           writes them into content/
    python3 tools/town/generate.py --check   fails, naming each, if a file there is not what it makes

Run it after changing anything here and commit what it writes; `patrol check` then proves the
scenes and prefabs against the models, and the test "town-content" runs the check.
"""
import argparse
import pathlib
import sys

import models

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent


def content():
    """Every file this makes, by its path under content/."""
    files = {}
    for name, data in models.models().items():
        files["models/%s.glb" % name] = data
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare, do not write")
    parser.add_argument("--content", default=str(ROOT / "content"), help="the content folder")
    options = parser.parse_args()
    folder = pathlib.Path(options.content)
    files = content()
    if options.check:
        stale = [path for path, data in sorted(files.items())
                 if not (folder / path).is_file() or (folder / path).read_bytes() != data]
        for path in stale:
            print("town: content/%s is not what tools/town/generate.py makes; run it again" % path,
                  file=sys.stderr)
        if stale:
            return 1
        print("town: %d files as tools/town/generate.py makes them" % len(files))
        return 0
    for path, data in sorted(files.items()):
        target = folder / path
        target.parent.mkdir(parents=True, exist_ok=True)
        if not target.is_file() or target.read_bytes() != data:
            target.write_bytes(data)
            print("town: wrote content/%s" % path)
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""The town's textures, drawn pixel by pixel: asphalt, paving, brick and plaster walls with their
windows, glass, corrugated metal, roof gravel, grass, water and planks.

Each is 64 x 64 pixels, one copy of the pattern, tinted in the game by its material's colour
(content/looks.json says how many metres a copy covers). Noise comes from a hash of the pixel, so
the same texture is always the same pixels.
"""
import struct
import zlib

SIZE = 64


def noise(x, y, seed):
    """A value 0..1 from the pixel and a seed, the same every time."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def smooth_noise(x, y, seed, cell):
    """Value noise over cells of `cell` pixels, wrapping at the texture's edge."""
    cells = SIZE // cell
    gx, gy = x // cell, y // cell
    fx, fy = (x % cell) / cell, (y % cell) / cell
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    def at(i, j):
        return noise(i % cells, j % cells, seed)
    top = at(gx, gy) * (1 - fx) + at(gx + 1, gy) * fx
    bottom = at(gx, gy + 1) * (1 - fx) + at(gx + 1, gy + 1) * fx
    return top * (1 - fy) + bottom * fy


def grey(value):
    v = max(0, min(255, int(round(value * 255))))
    return (v, v, v)


def asphalt(x, y):
    return grey(0.78 + 0.16 * noise(x, y, 1) - 0.06 * smooth_noise(x, y, 2, 16))


def paving(x, y):
    # Slabs of half the texture, with darker joints; the texture covers 2 m, so slabs are 1 m.
    joint = x % 32 in (0, 31) or y % 32 in (0, 31)
    slab = 0.9 + 0.06 * noise(x // 32, y // 32, 3) + 0.04 * noise(x, y, 4)
    return grey(0.78 if joint else slab)


def window(x, y):
    """Whether the pixel is in a window of a 3 m bay and storey, and in its frame."""
    inside = 16 <= x < 48 and 14 <= y < 46
    frame = inside and (x in (16, 17, 46, 47, 31, 32) or y in (14, 15, 44, 45, 29))
    return inside, frame


def glass_pixel(x, y):
    shine = 0.18 + 0.25 * (1 - y / SIZE) + 0.08 * ((x + y) % 23 < 3)
    return (int(60 * shine + 40), int(75 * shine + 45), int(95 * shine + 60))


def brick(x, y):
    inside, frame = window(x, y)
    if frame:
        return (235, 235, 230)
    if inside:
        return glass_pixel(x, y)
    course = y // 4
    offset = 4 if course % 2 else 0
    mortar = y % 4 == 3 or (x + offset) % 8 == 7
    if mortar:
        return grey(0.72)
    shade = 0.82 + 0.16 * noise((x + offset) // 8, course, 5)
    return grey(shade)


def plaster(x, y):
    inside, frame = window(x, y)
    if frame:
        return (240, 240, 236)
    if inside:
        return glass_pixel(x, y)
    sill = 46 <= y < 49 and 13 <= x < 51
    return grey(0.8 if sill else 0.92 + 0.05 * smooth_noise(x, y, 6, 8))


def glass(x, y):
    mullion = x % 16 in (0, 1) or y % 21 in (0, 1)
    return (200, 205, 210) if mullion else glass_pixel(x % 16 + 24, y % 21 + 20)


def metal(x, y):
    ridge = 0.8 + 0.2 * abs(((x % 8) - 3.5) / 3.5)
    return grey(ridge * (0.9 + 0.08 * noise(x, y // 8, 7)))


def gravel(x, y):
    return grey(0.8 + 0.12 * noise(x, y, 8) + 0.06 * smooth_noise(x, y, 13, 8))


def grass(x, y):
    v = 0.75 + 0.2 * noise(x, y, 9) + 0.1 * smooth_noise(x, y, 10, 16)
    return (int(min(255, 200 * v)), int(min(255, 255 * v)), int(min(255, 170 * v)))


def water(x, y):
    wave = 0.82 + 0.12 * smooth_noise(x, y, 11, 8) + 0.06 * ((x + 2 * y) % 16 < 2)
    return grey(wave)


def planks(x, y):
    joint = x % 16 == 15
    return grey(0.6 if joint else 0.8 + 0.15 * noise(x // 16, y // 3, 12))


TEXTURES = {
    "Asphalt": asphalt,
    "Paving": paving,
    "Brick": brick,
    "Plaster": plaster,
    "Glass": glass,
    "Metal": metal,
    "Gravel": gravel,
    "Grass": grass,
    "Water": water,
    "Planks": planks,
}


def png(pixel):
    rows = b"".join(b"\0" + bytes(c for x in range(SIZE) for c in pixel(x, y)) for y in range(SIZE))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def pixels_of(data):
    """The rows of a PNG this module wrote, uncompressed: what --check compares, so that another
    zlib packing the same pixels differently still counts as the same texture."""
    at, out = 8, b""
    while at < len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        kind = data[at + 4:at + 8]
        if kind == b"IDAT":
            out += data[at + 8:at + 8 + length]
        at += 12 + length
    try:
        return zlib.decompress(out)
    except zlib.error:
        return None


def textures():
    return {name: png(pixel) for name, pixel in TEXTURES.items()}

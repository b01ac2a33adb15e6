"""Pixel art for the application icon and the pointing-hand cursor.

The icon is rasterised from simple shapes (a capital T, a globe, a disc)
with hard edges, because palette images with a 1-bit mask cannot carry
smoothed edges anyway. The cursor is drawn pixel by pixel below.
"""

BLACK = (0x00, 0x00, 0x00)
WHITE = (0xFF, 0xFF, 0xFF)
YELLOW = (0xFF, 0xFF, 0x00)
SEA = (0x00, 0x00, 0xFF)
LAND = (0x00, 0x80, 0x00)

# The usual 16-colour order; images with other letter or shade colours swap
# those entries in, so each 4-bit image still has exactly 16 entries.
VGA16 = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]


def _circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def _rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def _covered(shape, px, py, n=4):
    """True when at least half of the pixel's sample points lie in shape."""
    hits = 0
    for i in range(n):
        for j in range(n):
            if shape(px + (i + 0.5) / n, py + (j + 0.5) / n):
                hits += 1
    return hits * 2 >= n * n


def _raster(size, shape):
    return [[_covered(shape, x, y) for x in range(size)] for y in range(size)]


def _inner_edge(mask):
    """Pixels of mask with a 4-neighbour outside it: the outline ring."""
    size = len(mask)
    out = [[False] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            if not mask[y][x]:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if not (0 <= nx < size and 0 <= ny < size) or not mask[ny][nx]:
                    out[y][x] = True
                    break
    return out


def icon_image(size, letter, shade):
    """Colour rows (None = transparent) of one icon image.

    shade: the disc's darker rim colour, or None for a flat disc.
    """
    s = size / 32.0
    if size == 16:
        bar = _rect(1, 1, 15, 5.5)
        stem = _rect(5.5, 5, 10.5, 15)
        globe = _circle(4.0, 12.0, 3.3)
        lands = [_circle(2.8, 10.8, 1.4), _circle(5.2, 13.8, 1.2)]
        disc_c, disc_r = (13.5, 12.5), 2.6
    else:
        bar = _rect(2 * s, 2 * s, 30 * s, 10 * s)
        stem = _rect(12 * s, 9 * s, 20 * s, 30.5 * s)
        globe = _circle(8.5, 24.5, 6.4)
        lands = [_circle(6.0, 21.8, 2.8), _circle(9.6, 28.0, 2.2), _circle(4.2, 27.0, 1.3)]
        disc_c, disc_r = (26.5, 25.5), 4.6
    disc = _circle(disc_c[0], disc_c[1], disc_r)
    # The shade is the part of the disc not covered by the same disc moved
    # towards the top left: a crescent on the lower right.
    lit = _circle(disc_c[0] - disc_r * 0.35, disc_c[1] - disc_r * 0.35, disc_r)

    t_mask = _raster(size, lambda x, y: bar(x, y) or stem(x, y))
    t_edge = _inner_edge(t_mask)
    g_mask = _raster(size, globe)
    g_edge = _inner_edge(g_mask)
    land_mask = _raster(size, lambda x, y: any(l(x, y) for l in lands))
    d_mask = _raster(size, disc)
    lit_mask = _raster(size, lit)

    rows = [[None] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            if g_mask[y][x]:
                if g_edge[y][x]:
                    rows[y][x] = BLACK
                else:
                    rows[y][x] = LAND if land_mask[y][x] else SEA
            if d_mask[y][x]:
                rows[y][x] = YELLOW if (shade is None or lit_mask[y][x]) else shade
            if t_mask[y][x]:
                rows[y][x] = BLACK if t_edge[y][x] else letter
    return rows


def _indexed(rows, palette):
    index = {c: i for i, c in enumerate(palette)}
    indices = [[index[c] if c is not None else 0 for c in row] for row in rows]
    opaque = [[c is not None for c in row] for row in rows]
    return indices, opaque


def icon_images():
    """The four images in file order: (indices, palette, bits, opaque)."""
    images = [
        (16, 4, (0x80, 0x00, 0x80), None),
        (16, 8, (0x80, 0x00, 0x80), None),
        (32, 4, (0xBF, 0x00, 0xBF), (0xBF, 0xBF, 0x00)),
        (32, 8, (0xCC, 0x00, 0xCC), (0xCC, 0xCC, 0x00)),
    ]
    out = []
    for size, bits, letter, shade in images:
        rows = icon_image(size, letter, shade)
        if bits == 4:
            palette = list(VGA16)
            palette[5] = letter
            if shade is not None:
                palette[3] = shade
        else:
            palette = list(VGA16)
            for colour in (letter, shade):
                if colour is not None and colour not in palette:
                    palette.append(colour)
        indices, opaque = _indexed(rows, palette)
        out.append((indices, palette, bits, opaque))
    return out


# The hand, 19 x 24 pixels, placed with its top-left at column 5, row 1.
# 'B' black, 'W' white, '.' transparent. The index fingertip's top row
# holds the hot spot (12, 1).
HAND = [
    "......BBB..........",
    ".....BWWWB.........",
    ".....BWWWB.........",
    ".....BWWWB.........",
    ".....BWWWB.........",
    ".....BWWWB.........",
    ".....BWWWB.........",
    ".....BWWWBBB.......",
    ".....BWWWBWWBBB....",
    ".....BWWWBWWBWWBBB.",
    ".....BWWWBWWBWWBWWB",
    ".....BWWWBWWBWWBWWB",
    ".BBB.BWWWWWWWWWWWWB",
    "BWWWBBWWWWWWWWWWWWB",
    "BWWWWBWWWWWWWWWWWWB",
    ".BWWWWWWWWWWWWWWWWB",
    "..BWWWWWWWWWWWWWWWB",
    "...BWWWWWWWWWWWWWWB",
    "....BWWWWWWWWWWWWWB",
    "....BWWWWWWWWWWWWB.",
    ".....BWWWWWWWWWWWB.",
    ".....BWWWWWWWWWWB..",
    ".....BWWWWWWWWWWB..",
    ".....BBBBBBBBBBBB..",
]
HAND_LEFT, HAND_TOP = 5, 1
HOTSPOT = (12, 1)


def cursor_image():
    palette = [BLACK, WHITE]
    size = 32
    indices = [[0] * size for _ in range(size)]
    opaque = [[False] * size for _ in range(size)]
    for dy, line in enumerate(HAND):
        assert len(line) == 19, line
        for dx, ch in enumerate(line):
            if ch == ".":
                continue
            x, y = HAND_LEFT + dx, HAND_TOP + dy
            indices[y][x] = 0 if ch == "B" else 1
            opaque[y][x] = True
    return indices, palette, 4, opaque

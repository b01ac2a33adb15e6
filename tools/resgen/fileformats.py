"""Writers for the three Windows picture formats the program embeds.

Written by hand rather than through Pillow's savers so that every header
field is the one the resource compiler and LoadImage expect: 24-bit
bottom-up BMPs with a 40-byte header, and classic BMP-in-ICO/CUR entries
with a doubled height and a 1-bit AND mask.
"""

import struct


def _row_stride(width, bits):
    return ((width * bits + 31) // 32) * 4


def bmp24_bytes(img):
    """An RGB Pillow image as an uncompressed 24-bit BMP file."""
    width, height = img.size
    stride = _row_stride(width, 24)
    pixels = img.convert("RGB").load()
    body = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixels[x, y]
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        body += row
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    return header + info + bytes(body)


def _dib_with_mask(indices, palette, bits, opaque):
    """BITMAPINFOHEADER + palette + XOR bits + AND mask for one icon image.

    indices: rows of palette indices (top row first); opaque: rows of bools.
    Transparent pixels get index 0 in the XOR bits, which must be black.
    """
    height = len(indices)
    width = len(indices[0])
    colours = 1 << bits
    assert len(palette) <= colours
    pal = bytearray()
    for r, g, b in list(palette) + [(0, 0, 0)] * (colours - len(palette)):
        pal += bytes((b, g, r, 0))
    xor_stride = _row_stride(width, bits)
    and_stride = _row_stride(width, 1)
    xor = bytearray()
    mask = bytearray()
    for y in range(height - 1, -1, -1):
        row_bits = []
        mask_bits = []
        for x in range(width):
            row_bits.append(indices[y][x] if opaque[y][x] else 0)
            mask_bits.append(0 if opaque[y][x] else 1)
        xor += _pack_bits(row_bits, bits, xor_stride)
        mask += _pack_bits(mask_bits, 1, and_stride)
    size_image = len(xor) + len(mask)
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, size_image, 0, 0, 0, 0)
    return info + bytes(pal) + bytes(xor) + bytes(mask)


def _pack_bits(values, bits, stride):
    out = bytearray()
    acc = 0
    used = 0
    for v in values:
        acc = (acc << bits) | v
        used += bits
        if used == 8:
            out.append(acc)
            acc = 0
            used = 0
    if used:
        out.append(acc << (8 - used))
    out += b"\0" * (stride - len(out))
    return out


def ico_bytes(images):
    """images: list of (indices, palette, bits, opaque), written in order."""
    dibs = [_dib_with_mask(*img) for img in images]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = bytearray()
    for (indices, _palette, bits, _opaque), dib in zip(images, dibs):
        w = len(indices[0])
        h = len(indices)
        count = (1 << bits) if bits < 8 else 0
        entries += struct.pack("<BBBBHHII", w, h, count, 0, 1, bits, len(dib), offset)
        offset += len(dib)
    return header + bytes(entries) + b"".join(dibs)


def cur_bytes(indices, palette, bits, opaque, hotspot):
    dib = _dib_with_mask(indices, palette, bits, opaque)
    w = len(indices[0])
    h = len(indices)
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", w, h, 1 << bits, 0, hotspot[0], hotspot[1], len(dib), 6 + 16)
    return header + entry + dib

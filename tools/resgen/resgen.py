#!/usr/bin/python3
"""Writes the program's pictures, icon and cursor into app/res/.

Run from anywhere: /usr/bin/python3 tools/resgen/resgen.py [output-dir]
"""

import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fileformats  # noqa: E402
import iconart  # noqa: E402
import pictures  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "app", "res")
    out = os.path.normpath(out)
    os.makedirs(out, exist_ok=True)
    for name, draw in pictures.PICTURES.items():
        _write(os.path.join(out, name), fileformats.bmp24_bytes(draw()))
    _write(os.path.join(out, "app.ico"), fileformats.ico_bytes(iconart.icon_images()))
    indices, palette, bits, opaque = iconart.cursor_image()
    _write(os.path.join(out, "hand.cur"), fileformats.cur_bytes(indices, palette, bits, opaque, iconart.HOTSPOT))


def _write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    print(f"{path}: {len(data)} bytes")


if __name__ == "__main__":
    main()

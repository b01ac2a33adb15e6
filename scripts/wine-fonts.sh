#!/usr/bin/env bash
# Puts Wine's own fonts into a prefix's Fonts folder, adding what is missing
# or older there:
#   wine-fonts.sh PREFIX
# Debian installs them beside Wine, where a prefix does not look; without them
# every face the windows ask for ("MS Sans Serif", Marlett for the caption
# buttons, Tahoma) falls back to whatever the host happens to offer, and the
# windows' texts no longer fit the boxes they were laid out for.
set -euo pipefail
prefix=$1
fonts=/usr/share/wine/fonts
if [ ! -f "$fonts/ms_sans_serif.ttf" ]; then
  echo "wine-fonts: Wine's fonts are missing from $fonts (install fonts-wine)" >&2
  exit 1
fi
target=$prefix/drive_c/windows/Fonts
mkdir -p "$target"
cp -u "$fonts"/* "$target/"

#!/usr/bin/env bash
# Installs what is missing, builds the Windows tree and starts Dravin.exe
# under Wine on the current display, in a prefix of its own where the
# stand-in for the connection wizard's isignup.exe is registered.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ]; then
  echo "run: there is no display (DISPLAY is not set)." >&2
  echo "run: start one, e.g. 'Xvfb :5 -screen 0 1024x768x24 & export DISPLAY=:5', or run this under 'xvfb-run -a'." >&2
  exit 1
fi
"$root/scripts/setup.sh"
"$root/scripts/build.sh" win Dravin isignup
prefix="$root/build/run-prefix"
if [ -f "$prefix/system.reg" ]; then
  "$root/scripts/wine-fonts.sh" "$prefix"  # a prefix made before may lack some
else
  "$root/scripts/wine-prefix.sh" "$prefix" "$root/build/win/tools/isignup/isignup.exe"
fi
WINEPREFIX="$prefix" WINEDEBUG=-all wine "$root/build/win/app/Dravin.exe"

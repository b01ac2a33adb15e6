#!/usr/bin/env bash
# Installs what is missing, builds both trees and runs every test:
# the host tree directly, the Windows tree under Wine in a throwaway prefix
# on a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

"$root/scripts/build.sh" host
ctest --test-dir "$root/build/host" --output-on-failure -j"$(nproc)"

"$root/scripts/build.sh" win
export WINEPREFIX="$root/build/win/wineprefix"
export WINEDEBUG=-all
cleanup() { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; rm -rf "$WINEPREFIX"; }
trap cleanup EXIT
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
  set -euo pipefail
  "$1/scripts/wine-prefix.sh" "$WINEPREFIX" "$1/build/win/tools/isignup/isignup.exe"
  status=0
  ctest --test-dir "$1/build/win" --output-on-failure || status=$?
  wineserver -w
  exit $status' _ "$root"

#!/usr/bin/env bash
# Runs one Windows program of the build under Wine, in the throwaway prefix of
# the current test run (scripts/test.sh exports WINEPREFIX and DISPLAY).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/win/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-exec: no Wine prefix at $WINEPREFIX; run scripts/test.sh first" >&2
  exit 2
fi
exec wine "$@"

#!/usr/bin/env bash
# Start-up benchmark of Dravin.exe under Wine, against a minimal program:
#   bench/run.sh [RUNS]        (15 runs of each by default)
# Builds what it needs in build/bench, runs in a throwaway Wine prefix there,
# on the current display or, without one, on a virtual one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-15}
tree=$root/build/bench

cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$tree" --target Dravin startup_bench bench_minimal >/dev/null

# The debug information is no part of what loads or ships: both programs are
# measured, and their sizes given, without it.
run=$tree/run
rm -rf "$run"
mkdir -p "$run"
i686-w64-mingw32-strip --strip-debug -o "$run/Dravin.exe" "$tree/app/Dravin.exe"
i686-w64-mingw32-strip --strip-debug -o "$run/bench_minimal.exe" "$tree/bench/bench_minimal.exe"
cp "$tree/bench/startup_bench.exe" "$run/"

export WINEPREFIX=$tree/prefix
export WINEDEBUG=-all
cleanup() { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; rm -rf "$WINEPREFIX"; }
trap cleanup EXIT

measure='
  set -euo pipefail
  "$1/scripts/wine-prefix.sh" "$WINEPREFIX"
  wine "$2/startup_bench.exe" "$(winepath -w "$2/Dravin.exe")" "$(winepath -w "$2/bench_minimal.exe")" "$3"
  wineserver -w'
if [ -n "${DISPLAY:-}" ]; then
  bash -c "$measure" _ "$root" "$run" "$runs"
else
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c "$measure" _ "$root" "$run" "$runs"
fi

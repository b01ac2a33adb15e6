#!/usr/bin/env bash
# Start-up benchmark of Dravin.exe under Wine, against a minimal program:
#   bench/run.sh [--before REV] [RUNS]      (15 runs of each by default)
# Measures build/win/app/Dravin.exe, the file that ships, built here as
# scripts/build.sh builds it. With --before, the Dravin.exe of revision REV,
# built as that revision built it, is measured in the same run beside it.
# Runs in a throwaway Wine prefix in build/bench, on the current display or,
# without one, on a virtual one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
before=
runs=15
while [ $# -gt 0 ]; do
  case "$1" in
    --before) before=${2:?--before needs a revision}; shift 2 ;;
    *) runs=$1; shift ;;
  esac
done
bench=$root/build/bench
mkdir -p "$bench"

"$root/scripts/build.sh" win Dravin startup_bench bench_minimal >/dev/null
programs=("this tree" "$root/build/win/app/Dravin.exe")

if [ -n "$before" ]; then
  rev=$(git -C "$root" rev-parse --short "$before^{commit}")
  src=$bench/$rev
  if [ ! -d "$src" ]; then
    mkdir -p "$src.part"
    git -C "$root" archive "$rev" | tar -x -C "$src.part"
    mv "$src.part" "$src"
  fi
  "$src/scripts/build.sh" win Dravin >/dev/null
  programs=("before $rev" "$src/build/win/app/Dravin.exe" "${programs[@]}")
fi

export WINEPREFIX=$bench/prefix
export WINEDEBUG=-all
cleanup() { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; rm -rf "$WINEPREFIX"; }
trap cleanup EXIT

measure='
  set -euo pipefail
  root=$1 runs=$2
  shift 2
  "$root/scripts/wine-prefix.sh" "$WINEPREFIX"
  args=()
  while [ $# -gt 0 ]; do args+=("$1" "$(winepath -w "$2")"); shift 2; done
  wine "$root/build/win/bench/startup_bench.exe" "$runs" "$(winepath -w "$root/build/win/bench/bench_minimal.exe")" "${args[@]}"
  wineserver -w'
if [ -n "${DISPLAY:-}" ]; then
  bash -c "$measure" _ "$root" "$runs" "${programs[@]}"
else
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c "$measure" _ "$root" "$runs" "${programs[@]}"
fi

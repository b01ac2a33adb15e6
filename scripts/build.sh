#!/usr/bin/env bash
# Configures and builds one tree: build.sh host|win
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$1
case "$tree" in
  host) extra=() ;;
  win)  extra=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake") ;;
  *) echo "build.sh: host or win" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build "$root/build/$tree" -j"$(nproc)"

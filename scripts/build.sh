#!/usr/bin/env bash
# Configures and builds one tree, whole or only the named targets:
#   build.sh host|win [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$1
shift
case "$tree" in
  host) extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  # The Windows tree builds what ships (see CMakeLists.txt).
  win)  extra=(-DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake") ;;
  *) echo "build.sh: host or win" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$tree" -G Ninja "${extra[@]}" >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build "$root/build/$tree" -j"$(nproc)" "${targets[@]}"

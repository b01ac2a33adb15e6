#!/usr/bin/env bash
# Makes a fresh Wine prefix for tests or a demo run:
#   wine-prefix.sh PREFIX [ISIGNUP_EXE]
# Xvfb has no window manager, so Wine draws frames, captions and close boxes
# itself. When ISIGNUP_EXE is given, it is registered as isignup.exe under
# App Paths, the way the connection wizard registers its own.
set -euo pipefail
prefix=$1
isignup=${2:-}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
wineboot -i >/dev/null 2>&1
"$(dirname "$0")/wine-fonts.sh" "$prefix"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
if [ -n "$isignup" ]; then
  winpath=$(winepath -w "$isignup" 2>/dev/null)
  wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\isignup.exe' /ve /d "$winpath" /f >/dev/null 2>&1
fi
wineserver -w

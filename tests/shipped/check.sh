#!/usr/bin/env bash
# The program as handed out: within its size, no debug information or symbols
# inside, the debug file beside it reachable through the debug link, and no
# DLL beyond Windows' own.
#   check.sh EXE LIMIT_BYTES BINUTILS_PREFIX
set -uo pipefail
exe=$1 limit=$2 tools=$3
debug=$exe.debug
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

size=$(stat -c %s "$exe")
echo "$exe: $size bytes (at most $limit)"
[ "$size" -le "$limit" ] || fail "the program is $((size - limit)) bytes over its limit"

sections=$("${tools}objdump" -h "$exe" | awk '$1 ~ /^[0-9]+$/ {print $2}')
if grep -q '^\.debug' <<<"$sections"; then fail "debug sections inside: $(grep '^\.debug' <<<"$sections" | tr '\n' ' ')"; fi
"${tools}nm" "$exe" 2>&1 | grep -q 'no symbols' || fail "a symbol table inside"
grep -qx '\.gnu_debuglink' <<<"$sections" || fail "no debug link"

# A debugger's question: where does the entry function begin? Answered from
# the shipped file alone, only if the link leads to a debug file that matches.
entry=$("${tools}nm" "$debug" 2>/dev/null | awk '$3 == "_wWinMain@16" {print $1}')
if [ -z "$entry" ]; then
  fail "$debug holds no symbol for wWinMain"
else
  where=$("${tools}addr2line" -e "$exe" "0x$entry")
  [[ $where == */app/win32/main.cpp:* ]] || fail "the debug link does not lead to the source (got '$where')"
fi

# Windows' own, and only those this program calls.
allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|msvcrt)\.dll$'
while read -r dll; do
  grep -Eqi "$allowed" <<<"$dll" || fail "imports $dll"
done < <("${tools}objdump" -p "$exe" | awk '/DLL Name:/ {print $3}')

[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# The Wine tests' fixture: a fresh Wine prefix for this test run (made anew,
# whatever an earlier run left), or (with "end") its removal.
set -u
WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
[ -x "$WINE" ] || { echo "skipped: no wine64 ($WINE)"; exit 77; }
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$WINESERVER" -k 2>/dev/null
rm -rf "$WINEPREFIX"
[ "${1:-}" = end ] && exit 0
# (no display: wineboot needs none, and the tests' own Xvfb come later)
env -u DISPLAY timeout 300 "$WINE" wineboot -i >/dev/null 2>&1
"$WINESERVER" -w
[ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }
echo "a fresh Wine prefix in $WINEPREFIX"

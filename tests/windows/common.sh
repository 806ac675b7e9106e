# Shared by the Wine tests: the window tests' helpers (a private Xvfb, the
# program's start and end, the headless frames), and Wine (wine64) on the
# prefix the windows.prefix fixture made fresh for this test run; each test
# ends the Wine server it used, so the next starts on its own display.
# Needs: BUILD (build-windows/), WINEPREFIX, HEADLESS.
. "$(dirname "$0")/../window/common.sh"
WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
[ -x "$WINE" ] || { echo "skipped: no wine64 ($WINE)"; exit 77; }
[ -f "$BUILD/chromasweep.exe" ] ||
  { echo "skipped: no Windows build in $BUILD (scripts/windows makes it)"; exit 77; }
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
end_wine() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  "$WINESERVER" -k 2>/dev/null
  cleanup
}
trap end_wine EXIT

# wine_app WINDOWSPROGRAM [ARG...]: starts it under Wine in the background
# (as launch does) and waits for its window on the X display; sets APP_PID
# and WINDOW. Wine names the X window by the Windows window's title.
wine_app() {
  launch "$WINE" "$@"
  WINDOW=
  local seen=
  for _ in $(seq 1 200); do
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended early: $(cat "$WORK/stderr")"
    seen=$(xdotool search --onlyvisible --name '^chromasweep' 2>/dev/null | tail -n 1)
    if [ -n "$seen" ] && [ "$seen" = "$WINDOW" ]; then return 0; fi
    WINDOW=$seen
    sleep 0.3
  done
  fail "no window appeared"
}

# winpath PATH: the Windows name of a file (on drive Z:, the root).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# shot FILE: the whole screen.
shot() { import -window root -depth 8 "$1" 2>/dev/null || fail "no screenshot"; }

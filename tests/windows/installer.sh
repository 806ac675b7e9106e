#!/usr/bin/env bash
# The installer under Wine, silently (/S): the program, the licence and the
# readme in Program Files, the screensaver in the system folder, the two
# Start-menu entries (from the warning screen, and calm), the uninstaller
# and its Apps & features entry; the uninstaller (/S) then removes every
# one. Judged by the files and the registry, not by Wine's exit status.
# Needs: BUILD, WINEPREFIX.
. "$(dirname "$0")/common.sh"
setup=$(ls "$BUILD"/chromasweep-*-setup.exe 2>/dev/null | head -n 1)
[ -n "$setup" ] || fail "no installer in $BUILD"
c=$WINEPREFIX/drive_c
installed=("$c/Program Files/Chromasweep/chromasweep.exe" "$c/Program Files/Chromasweep/LICENSE.txt"
           "$c/Program Files/Chromasweep/README.txt" "$c/Program Files/Chromasweep/uninstall.exe"
           "$c/windows/system32/chromasweep.scr"
           "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Chromasweep/Chromasweep.lnk"
           "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Chromasweep/Chromasweep (calm).lnk")
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\chromasweep'
timeout 120 "$WINE" "$setup" /S >/dev/null 2>&1
"$WINESERVER" -w
for f in "${installed[@]}"; do [ -f "$f" ] || fail "not installed: ${f#"$c"/}"; done
cmp -s "$c/windows/system32/chromasweep.scr" "$BUILD/chromasweep.scr" || fail "another chromasweep.scr"
cmp -s "$c/Program Files/Chromasweep/chromasweep.exe" "$BUILD/chromasweep.exe" ||
  fail "another chromasweep.exe"
"$WINE" reg query "$uninstall" /v UninstallString 2>/dev/null | tr -d '\r' >"$WORK/entry"
grep -q 'uninstall.exe' "$WORK/entry" || fail "no entry in Apps & features: $(cat "$WORK/entry")"
# the menu's main entry starts from the warning screen, as the Linux menu's
menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Chromasweep"
strings -el "$menu/Chromasweep.lnk" | grep -qx -- --warning || fail "Chromasweep.lnk does not start --warning"
strings -el "$menu/Chromasweep (calm).lnk" | grep -qx -- --calm || fail "the calm entry does not start --calm"
echo "ok: installed ${#installed[@]} files and the uninstaller's entry"

# The uninstaller copies itself away and runs from there: wait for every
# Wine process to end.
timeout 120 "$WINE" "$c/Program Files/Chromasweep/uninstall.exe" /S >/dev/null 2>&1
"$WINESERVER" -w
for f in "${installed[@]}"; do [ ! -e "$f" ] || fail "not removed: ${f#"$c"/}"; done
[ ! -e "$c/Program Files/Chromasweep" ] || fail "the program's folder stays"
[ ! -e "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Chromasweep" ] ||
  fail "the Start menu's folder stays"
! "$WINE" reg query "$uninstall" >/dev/null 2>&1 || fail "the Apps & features entry stays"
echo "ok: the uninstaller removed them all"

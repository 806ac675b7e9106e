#!/usr/bin/env bash
# The Debian packages made by scripts/package: lintian finds no error, and
# the main package holds what a desktop needs, depending on no FFmpeg library.
# Needs: PACKAGES (the folder holding the .deb files).
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
shopt -s nullglob
debs=("$PACKAGES"/chromasweep_*.deb)
[ ${#debs[@]} = 1 ] || fail "no chromasweep package in $PACKAGES (run scripts/package)"
for deb in "$PACKAGES"/*.deb; do
  out=$(lintian --fail-on error "$deb" 2>&1)
  status=$?
  [ "$status" = 0 ] && ! grep -q '^E:' <<<"$out" || fail "$(basename "$deb"): lintian $status: $out"
done
contents=$(dpkg-deb -c "${debs[0]}" | awk '{print $6}')
for path in ./usr/games/chromasweep ./usr/games/chromasweep-headless \
            ./usr/libexec/xscreensaver/chromasweep-saver ./usr/share/man/man6/chromasweep.6.gz \
            ./usr/share/man/man6/chromasweep-saver.6.gz ./usr/share/applications/chromasweep.desktop \
            ./usr/share/icons/hicolor/48x48/apps/chromasweep.png \
            ./usr/share/metainfo/io.github.chromasweep.Chromasweep.metainfo.xml \
            ./usr/share/xscreensaver/config/chromasweep-saver.xml \
            ./usr/share/applications/screensavers/chromasweep-saver.desktop \
            ./usr/share/doc/chromasweep/copyright; do
  grep -qx "$path" <<<"$contents" || fail "the package has no $path"
done
depends=$(dpkg-deb -f "${debs[0]}" Depends)
grep -q libsdl2 <<<"$depends" || fail "no SDL in Depends: $depends"
grep -q libav <<<"$depends" && fail "FFmpeg became a dependency of the program: $depends"
grep -q xscreensaver <<<"$(dpkg-deb -f "${debs[0]}" Suggests)" || fail "xscreensaver is not suggested"
echo ok

#!/usr/bin/env bash
# The files a desktop reads pass their own validators: the menu entry and the
# MATE screensaver theme (desktop-file-validate), the metainfo (appstreamcli,
# offline), the XScreenSaver settings (xmllint), the icons (PNG, the size
# their folder says). Needs: DIST (the dist/ folder), SAVERDESKTOP (the MATE
# theme as the build configured it).
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
for f in "$DIST/chromasweep.desktop" "$SAVERDESKTOP"; do
  out=$(desktop-file-validate "$f" 2>&1) || fail "$f: $out"
  # A hint is not an error, but nothing else may be said.
  grep -v ': hint: ' <<<"$out" | grep -q . && fail "$f: $out"
done
appstreamcli validate --no-net "$DIST/io.github.chromasweep.Chromasweep.metainfo.xml" >/dev/null ||
  fail "metainfo: $(appstreamcli validate --no-net "$DIST"/*.metainfo.xml 2>&1)"
xmllint --noout "$DIST/chromasweep-saver.xml" || fail "the saver's settings are not well-formed XML"
for size in 16 22 24 32 48 64 128 256; do
  got=$(identify -format '%m %wx%h' "$DIST/icons/chromasweep-$size.png") || fail "icon $size unreadable"
  [ "$got" = "PNG ${size}x$size" ] || fail "icon $size is $got"
done
# Installed under a prefix given only when installing, the MATE theme names
# the saver that install put there.
if [ -n "${BUILD:-}" ]; then
  prefix=$(mktemp -d)
  cmake --install "$BUILD" --prefix "$prefix" --component main >/dev/null || fail "cmake --install"
  theme="$prefix/share/applications/screensavers/chromasweep-saver.desktop"
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$theme")
  [ "$exec" = "$prefix/libexec/xscreensaver/chromasweep-saver" ] && [ -x "$exec" ] ||
    { rm -rf "$prefix"; fail "the theme runs '$exec'"; }
  rm -rf "$prefix"
fi
# The man pages: mandoc and groff read them without a warning (the date in
# the form mandoc reads, no line over its limit).
for page in "$DIST"/../doc/*.6; do
  out=$(mandoc -Tlint -W warning "$page" 2>&1) || fail "mandoc: $out"
  [ -z "$out" ] || fail "mandoc: $out"
  out=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
  [ -z "$out" ] || fail "groff: $out"
done
echo ok

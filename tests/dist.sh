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
# the saver that install put there, quoted as desktop files quote: a prefix
# with a space, quotes and a $ still validates, and GIO launches the saver
# from it (a stand-in that notes its arguments, so no display is needed).
if [ -n "${BUILD:-}" ]; then
  top=$(mktemp -d)
  prefix="$top/my \"odd\" \$prefix's"
  cmake --install "$BUILD" --prefix "$prefix" --component main >/dev/null ||
    { rm -rf "$top"; fail "cmake --install"; }
  theme="$prefix/share/applications/screensavers/chromasweep-saver.desktop"
  out=$(desktop-file-validate "$theme" 2>&1) || { rm -rf "$top"; fail "installed theme: $out"; }
  saver="$prefix/libexec/xscreensaver/chromasweep-saver"
  [ -x "$saver" ] || { rm -rf "$top"; fail "no saver at $saver"; }
  printf '#!/bin/sh\nprintf "%%s|" "$0" "$@" >"%s/launched"\n' "$top" >"$saver"
  if command -v gio >/dev/null; then
    gio launch "$theme" >/dev/null 2>&1 || { rm -rf "$top"; fail "gio cannot launch the theme: $(grep ^Exec "$theme")"; }
    for _ in $(seq 100); do [ -s "$top/launched" ] && break; sleep 0.05; done
    [ "$(cat "$top/launched" 2>/dev/null)" = "$saver|--root|" ] ||
      { rm -rf "$top"; fail "the theme ran '$(cat "$top/launched" 2>/dev/null)'"; }
  else
    echo "skipped launching the theme: no gio (libglib2.0-bin)"
  fi
  rm -rf "$top"
fi
# The version is written once, in CMake's project(): the man pages, the
# metainfo's newest release and the changelog's newest entry say the same.
if [ -n "${VERSION:-}" ]; then
  for page in "$DIST"/../doc/*.6; do
    grep -q "^\.TH .* \"chromasweep $VERSION\" " "$page" || fail "$page: not version $VERSION: $(head -1 "$page")"
  done
  release=$(grep -o '<release version="[^"]*"' "$DIST/io.github.chromasweep.Chromasweep.metainfo.xml" | head -1)
  [ "$release" = "<release version=\"$VERSION\"" ] || fail "metainfo's newest release: $release, not $VERSION"
  [ "$(head -1 "$DIST/changelog" | sed 's/^chromasweep (\([^)]*\)).*/\1/')" = "$VERSION" ] ||
    fail "changelog's newest entry: $(head -1 "$DIST/changelog"), not $VERSION"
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

#!/usr/bin/env bash
# The headless tool where /proc is not mounted (a mount namespace of its
# own, as root): a module planted in the current folder is never loaded, a
# file is still replaced, and a name that leads into /proc says so. Run on
# the package's build (the sanitizers' runtimes need /proc).
# Needs: TOOL (a chromasweep-headless built without sanitizers).
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "${TOOL:-}" ] || fail "no tool at '${TOOL:-}' (run scripts/package)"
if [ "$(id -u)" != 0 ] || ! unshare -m true 2>/dev/null; then
  echo "skipped: needs root and a mount namespace (unshare -m)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/here"
# A library whose constructor leaves a mark, where a careless loader looks.
cat >"$work/planted.c" <<C
#include <fcntl.h>
__attribute__((constructor)) static void planted(void) { creat("$work/ran", 0644); }
C
cc -shared -fPIC -o "$work/here/chromasweep-video.so" "$work/planted.c" || fail "no compiler"
printf old >"$work/here/old.png"
noproc() { # COMMAND: run in the folder, /proc unmounted
  unshare -m sh -c "umount -l /proc && cd '$work/here' && $1"
}
noproc "test ! -e /proc/self" || fail "/proc is still there"
noproc "'$TOOL' --seed 1 --generations 2 --quiet --video v.mkv" 2>"$work/err"
[ -e "$work/ran" ] && fail "the planted module was loaded: $(cat "$work/err")"
noproc "'$TOOL' --seed 1 --quiet --png old.png" 2>"$work/err" || fail "replacing: $(cat "$work/err")"
[ "$(head -c 4 "$work/here/old.png" | od -An -c | tr -d ' ')" = "211PNG" ] ||
  fail "old.png was not replaced by a PNG"
ls -A "$work/here" | grep -q '^\.chromasweep-' && fail "a temporary file was left"
noproc "'$TOOL' --seed 1 --quiet --png /dev/stdout" 2>"$work/err" >/dev/null
status=$?
[ "$status" = 2 ] && grep -q "not writing through dangling symlink '/dev/stdout' (/proc is not mounted)" "$work/err" ||
  fail "/dev/stdout without /proc: status $status, $(cat "$work/err")"
echo ok

#!/usr/bin/env bash
# What a new user types: scripts/run hands its arguments to the program
# (scripts/run --version prints the version, scripts/run --calm --seed 7
# reaches it as given). The real run script and package list, in a copy of
# the tree whose set-up step puts the built program where it builds it.
# Needs: PROGRAM (the built window program), SOURCE (the checkout).
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$SOURCE/scripts/run" "$SOURCE/scripts/packages.sh" "$work/scripts/"
# (the packages the program needs are there: the program was built)
printf '#!/bin/sh\nmkdir -p "$1" && cp "%s" "$1/chromasweep"\n' "$PROGRAM" >"$work/scripts/setup"
chmod +x "$work/scripts/setup"
export ASAN_OPTIONS=detect_leaks=0
want=$("$PROGRAM" --version) || fail "the program gives no version"
got=$("$work/scripts/run" --version 2>/dev/null) || fail "scripts/run --version failed"
[ "$got" = "$want" ] || fail "scripts/run --version printed '$got', not '$want'"
err=$("$work/scripts/run" --seed 70000 2>&1 >/dev/null)
[ $? -ne 0 ] && grep -q -- "--seed" <<<"$err" || fail "scripts/run --seed 70000 reached no program: $err"
echo ok

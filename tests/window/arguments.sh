#!/usr/bin/env bash
# What is typed at the program: --help and --version answer in text, status
# 0; anything else is refused with status 2 and one line. None of them maps
# a window (nothing typed starts the flashing by surprise).
. "$(dirname "$0")/common.sh"
start_xvfb 1024x768
"$MAPCOUNT" >"$WORK/maps" 2>"$WORK/maperr" &
counter=$!
for _ in $(seq 1 600); do grep -q ready "$WORK/maps" && break; sleep 0.05; done
grep -q ready "$WORK/maps" || fail "the map counter did not start: $(cat "$WORK/maperr")"
holds() { # FILE PATTERN: the file holds a line that matches; "" : it is empty
  if [ -z "$2" ]; then [ ! -s "$1" ]; else grep -q -- "$2" "$1"; fi
}
check() { # ARGS STATUS WHAT-STDOUT-HOLDS WHAT-STDERR-HOLDS
  timeout 60 "$PROGRAM" $1 >"$WORK/out" 2>"$WORK/err" </dev/null
  local status=$?
  [ "$status" = "$2" ] || fail "'$1': status $status, $(cat "$WORK/err")"
  holds "$WORK/out" "$3" || fail "'$1': standard output: $(cat "$WORK/out")"
  holds "$WORK/err" "$4" || fail "'$1': standard error: $(cat "$WORK/err")"
  # a usage error: its line, then the pointer to --help, as GNU tools give
  if [ "$2" = 2 ]; then
    [ "$(wc -l <"$WORK/err")" = 2 ] && tail -n 1 "$WORK/err" | grep -qx "Try 'chromasweep --help' for more information." ||
      fail "'$1': $(cat "$WORK/err")"
  fi
}
check --help 0 '^Usage: chromasweep ' ''
check --version 0 '^chromasweep [0-9]' ''
grep -qx "License MIT: <https://opensource.org/license/mit>." "$WORK/out" || fail "--version: $(cat "$WORK/out")"
check --bogus 2 '' "^chromasweep: unrecognized option '--bogus'$"
check -h 2 '' "^chromasweep: invalid option -- 'h'$"
check stray 2 '' "^chromasweep: unexpected argument 'stray'$"
check "--seed 65536" 2 '' "^chromasweep: --seed: '65536' is not a number from 0 to 65535$"
check "--calm=1" 2 '' "^chromasweep: option '--calm' doesn't allow an argument$"
kill -TERM "$counter"; wait "$counter"
maps=$(tail -n 1 "$WORK/maps")
[ "$maps" = 0 ] || fail "$maps windows mapped"
echo ok

#!/usr/bin/env bash
# The bash completions made from the programs' --help: bash takes each one,
# it offers every option of --help exactly once, file names after an option
# that takes a FILE, and nothing after a number.
# Needs: COMPLETIONS (the folder of the scripts), and each program in
# PROGRAM, HEADLESS, SAVER.
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=0
# offers NAME WORD...: what completing the last word offers, one a line
offers() {
  local name=$1
  shift
  bash -c '. "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); fn=$(complete -p "${COMP_WORDS[0]}" | sed "s/.*-F \([^ ]*\).*/\1/"); "$fn"; printf "%s\n" "${COMPREPLY[@]}"' \
    "$COMPLETIONS/$name" "$name" "$@"
}
for pair in "chromasweep $PROGRAM" "chromasweep-headless $HEADLESS" "chromasweep-saver $SAVER"; do
  read -r name program <<<"$pair"
  [ -s "$COMPLETIONS/$name" ] || fail "no completion for $name"
  bash -c ". '$COMPLETIONS/$name' && complete -p $name" >/dev/null 2>&1 || fail "bash does not take $name's"
  want=$("$program" --help | grep -E '^  --[a-z]' | sed -E 's/^  (--[a-z-]+).*/\1/')
  # The saver takes one-dash forms as XScreenSaver's hacks do: offered too.
  [ "$name" = chromasweep-saver ] && want=$(printf '%s\n' $want ${want//--/-})
  want=$(sort <<<"$want")
  got=$(offers "$name" - | sort)
  [ "$got" = "$want" ] || fail "$name offers: $(echo $got) (--help: $(echo $want))"
  [ "$(sort <<<"$got" | uniq -d)" = "" ] || fail "$name offers an option twice"
done
touch "$work/picture-one.png"
(cd "$work" && [ "$(offers chromasweep-headless --png pic)" = "picture-one.png" ]) || fail "--png offers no file names"
[ -z "$(cd "$work" && offers chromasweep-headless --seed '')" ] || fail "--seed offers something"
[ "$(offers chromasweep --ca)" = "--calm" ] || fail "--ca does not complete to --calm"
echo ok

#!/usr/bin/env bash
# Writes the bash completion of a program from its --help (the rows its
# option table makes: "  --name ARG  help"): each option offered once, file
# names after an option that takes a FILE, folders after a DIR, nothing
# after any other value.
#   dist/make-completion.sh PROGRAM NAME > completions/NAME
set -euo pipefail
program=$1
name=$2
help=$(ASAN_OPTIONS=detect_leaks=0 "$program" --help)
options=() files=() dirs=() values=()
while read -r option arg _; do
  options+=("$option")
  case $arg in
    FILE) files+=("$option") ;;
    DIR) dirs+=("$option") ;;
    [A-Z]*) values+=("$option") ;;
  esac
done < <(grep -E '^  --[a-z]' <<<"$help" | sed -E 's/^  (--[a-z-]+)( ([A-Z]+))?.*/\1 \3/')
join() { local IFS='|'; echo "$*"; }
fn=_$(tr -c 'a-z0-9\n' _ <<<"$name")
cat <<SCRIPT
# bash completion for $name (made from its --help by dist/make-completion.sh)
$fn() {
    local cur=\${COMP_WORDS[COMP_CWORD]} prev=\${COMP_WORDS[COMP_CWORD - 1]}
    case \$prev in
SCRIPT
[ ${#files[@]} -gt 0 ] && echo "        $(join "${files[@]}")) compopt -o filenames 2>/dev/null; COMPREPLY=(\$(compgen -f -- \"\$cur\")); return ;;"
[ ${#dirs[@]} -gt 0 ] && echo "        $(join "${dirs[@]}")) compopt -o filenames 2>/dev/null; COMPREPLY=(\$(compgen -d -- \"\$cur\")); return ;;"
[ ${#values[@]} -gt 0 ] && echo "        $(join "${values[@]}")) COMPREPLY=(); return ;;"
cat <<SCRIPT
    esac
    COMPREPLY=(\$(compgen -W "${options[*]}" -- "\$cur"))
}
complete -F $fn $name
SCRIPT

#!/usr/bin/env bash
# Writes the bash completion of a program from its --help (the rows its
# option table makes: "  --name ARG  help"): each option offered once, file
# names after an option that takes a FILE, folders after a DIR, nothing
# after any other value; after --opt= as after --opt. Names are kept whole
# (spaces, quotes, globs): bash-completion's _filedir where it is loaded,
# else compgen's lines read one a name. With "single", the one-dash forms
# (-root) are offered too, as the program takes them.
#   dist/make-completion.sh PROGRAM NAME [single] > completions/NAME
set -euo pipefail
program=$1
name=$2
single=${3:-}
help=$(ASAN_OPTIONS=detect_leaks=0 "$program" --help)
options=() files=() dirs=() values=()
while read -r option arg _; do
  options+=("$option")
  forms=("$option")
  [ "$single" = single ] && forms+=("${option#-}")
  case $arg in
    FILE) files+=("${forms[@]}") ;;
    DIR) dirs+=("${forms[@]}") ;;
    [A-Z]*) values+=("${forms[@]}") ;;
  esac
done < <(grep -E '^  --[a-z]' <<<"$help" | sed -E 's/^  (--[a-z-]+)( ([A-Z]+))?.*/\1 \3/')
offered=("${options[@]}")
[ "$single" = single ] && for o in "${options[@]}"; do offered+=("${o#-}"); done
join() { local IFS='|'; echo "$*"; }
fn=_$(tr -c 'a-z0-9\n' _ <<<"$name")
cat <<SCRIPT
# bash completion for $name (made from its --help by dist/make-completion.sh)

# Names beginning with \$cur (files, or folders with -d), each kept whole.
${fn}_names() {
    if declare -F _filedir >/dev/null; then
        _filedir "\$@"
        return
    fi
    compopt -o filenames 2>/dev/null
    local word=\$cur
    case \$word in \\'*) word=\${word#\\'} ;; \\"*) word=\${word#\\"} ;; *) word=\${word//\\\\/} ;; esac
    if [ "\${1:-}" = -d ]; then
        mapfile -t COMPREPLY < <(compgen -d -- "\$word")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "\$word")
    fi
}

$fn() {
    local cur=\${COMP_WORDS[COMP_CWORD]} prev=\${COMP_WORDS[COMP_CWORD - 1]}
    # --opt=VALUE comes as three words: --opt, = and VALUE.
    if [ "\$cur" = = ]; then
        cur=
    elif [ "\$prev" = = ] && [ "\$COMP_CWORD" -ge 2 ]; then
        prev=\${COMP_WORDS[COMP_CWORD - 2]}
    fi
    case \$prev in
SCRIPT
[ ${#files[@]} -gt 0 ] && echo "        $(join "${files[@]}")) ${fn}_names; return ;;"
[ ${#dirs[@]} -gt 0 ] && echo "        $(join "${dirs[@]}")) ${fn}_names -d; return ;;"
[ ${#values[@]} -gt 0 ] && echo "        $(join "${values[@]}")) COMPREPLY=(); return ;;"
cat <<SCRIPT
    esac
    mapfile -t COMPREPLY < <(compgen -W "${offered[*]}" -- "\$cur")
}
complete -F $fn $name
SCRIPT

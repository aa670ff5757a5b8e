#!/usr/bin/env bash
# The examples that the manual page and the README show are what the program
# prints: the screen picture and the redirected run of 23 h 59 min 59.99 s,
# compared with the program's own output (line ends as text lines, without
# the blank after each result number).
#   examples.sh PAGE README PROGRAM
set -euo pipefail
page=$1 readme=$2 program=$3

output=$(printf '23\r59\r59.99\r\r' | "$program" | tr -d '\r' | sed 's/ *$//')
# The screen from its title on: the output without its three empty lines.
screen=$(sed '1,3d' <<<"$output")

ex_block() {  # the Nth .EX ... .EE block of the page
  awk -v n="$1" '/^\.EX/ { k++; next } /^\.EE/ { if (k == n) exit; next } k == n' "$page"
}
readme_run() {  # the README's indented block after the command line
  awk '/^    \$ printf .23\\r59\\r59\.99\\r\\r. \| loncalc/ { on = 1; next }
       on && /^[^ ]/ { exit }
       on { sub(/^    /, ""); print }' "$readme"
}

status=0
compare() {  # what expected actual
  if [[ $2 != "$3" ]]; then
    echo "$1 differs from the program's output:"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") || true
    status=1
  fi
}
compare "the manual page's screen picture" "$screen" "$(ex_block 1)"
compare "the manual page's redirected example" "$screen" "$(ex_block 3)"
compare "the README's screen picture" "$screen" \
  "$(awk '/^```$/ { k++; next } k == 1' "$readme")"
compare "the README's redirected example" "$output" "$(readme_run)"
((status == 0)) && echo "the examples of the manual page and the README are the program's output"
exit "$status"

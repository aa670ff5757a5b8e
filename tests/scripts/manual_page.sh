#!/usr/bin/env bash
# The manual page renders without a single warning from man or groff, and
# the manual page index finds its NAME line. The page may be compressed, as
# a package installs it.
#   manual_page.sh PAGE
set -euo pipefail
page=$1
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT

check_silent() {  # what: the command's standard error must stay empty
  local what=$1
  shift
  "$@" >/dev/null 2>"$warnings"
  if [[ -s $warnings ]]; then
    echo "$what warns:"
    cat "$warnings"
    exit 1
  fi
}
MANWIDTH=80 check_silent "man --warnings" man --warnings -l "$page"
check_silent "groff -ww" bash -c 'zcat -f "$1" | groff -man -t -Tutf8 -ww -z' _ "$page"

name=$(lexgrog "$page")
echo "$name"
[[ $name == *': "loncalc - '* ]] || { echo "lexgrog finds no NAME line"; exit 1; }

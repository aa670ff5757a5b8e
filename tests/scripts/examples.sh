#!/usr/bin/env bash
# Every example that the README and the manual page show is run against the
# program under test and must print exactly what the document shows:
# - the screen pictures: the redirected run of 23 h 59 min 59.99 s from its
#   title on, without the blank after each result number;
# - each block marked as an example (README: a fenced block after
#   "<!-- example -->"; manual page: an .EX block after '.\" example'):
#   each "$ command" line is run by bash with "loncalc" being the program
#   under test, its standard output and error compared with the lines below
#   it up to the next command;
# - blocks marked "example: define" are shell definitions that the commands
#   of that document may use (the scripting recipe).
#   examples.sh PAGE README PROGRAM
set -euo pipefail
page=$1 readme=$2 program=$3

bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
ln -s "$(realpath "$program")" "$bin/loncalc"

status=0
compare() {  # what expected actual
  if [[ $2 != "$3" ]]; then
    echo "$1 differs from the program's output:"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") || true
    status=1
  fi
}

# The marked blocks of a document as records: a line "@@ KIND" opens each
# block (KIND is "example" or "define"), its lines follow as they are.
readme_blocks() {
  awk '/^<!-- example -->$/ { kind = "example"; next }
       /^<!-- example: define -->$/ { kind = "define"; next }
       kind != "" && /^```/ && !on { on = 1; print "@@ " kind; next }
       on && /^```$/ { on = 0; kind = ""; next }
       on' "$readme"
}
# The manual page's text of an .EX block as it reads: roff's escapes undone.
unroff() {
  sed -e 's/\\(aq/'"'"'/g' -e 's/\\(dq/"/g' -e 's/\\-/-/g' -e 's/\\&//g' -e 's/\\e/\\/g'
}
page_blocks() {
  awk '/^\.\\" example$/ { kind = "example"; next }
       /^\.\\" example: define$/ { kind = "define"; next }
       kind != "" && /^\.EX/ { on = 1; print "@@ " kind; next }
       on && /^\.EE/ { on = 0; kind = ""; next }
       on' "$page" | unroff
}

# Runs the records on standard input: the definitions first, then each
# command against what it must print. Prints how many commands it ran.
run_examples() {  # DOCUMENT
  local document=$1 kind="" line command="" expected="" first=1 defines="" ran=0
  local -a lines=()
  mapfile -t lines
  lines+=("@@ end")
  finish_command() {
    [[ -n $command ]] || return 0
    local actual
    actual=$(PATH="$bin:$PATH" bash -c "$defines"$'\n'"$command" 2>&1) || true
    compare "$document: \$ $command" "$expected" "$actual"
    ran=$((ran + 1))
    command="" expected="" first=1
  }
  for line in "${lines[@]}"; do
    if [[ $line == "@@ "* ]]; then
      finish_command
      kind=${line#@@ }
    elif [[ $kind == define ]]; then
      defines+=$line$'\n'
    elif [[ $line == '$ '* ]]; then
      finish_command
      command=${line#\$ }
    elif [[ -n $command ]]; then
      ((first)) || expected+=$'\n'
      expected+=$line first=0
    fi
  done
  finish_command
  echo "$ran"
}

output=$(printf '23\r59\r59.99\r\r' | "$program" | tr -d '\r' | sed 's/ *$//')
screen=$(sed '1,3d' <<<"$output")  # from the title on
compare "the README's screen picture" "$screen" \
  "$(awk '/^```$/ { k++; next } k == 1' "$readme")"
compare "the manual page's screen picture" "$screen" \
  "$(awk '/^\.EX/ { k++; next } /^\.EE/ { if (k == 1) exit; next } k == 1' "$page")"

# Each document's runs are counted so that a block the parser no longer
# finds fails instead of passing unseen.
for document in README manual_page; do
  if [[ $document == README ]]; then
    ran=$(readme_blocks | run_examples "$document")
  else
    ran=$(page_blocks | run_examples "$document")
  fi
  if [[ $ran =~ ^[0-9]+$ ]]; then
    ((ran > 0)) || { echo "$document: no marked example found"; status=1; }
    echo "$document: $ran example commands run"
  else
    printf '%s\n' "$ran"
    status=1
  fi
done
((status == 0)) && echo "the examples of the manual page and the README are the program's output"
exit "$status"

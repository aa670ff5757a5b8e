#!/usr/bin/env bash
# The program on the Windows console as wine draws it on a terminal (tmux):
# the whole first screen and its colours, whole runs whose screens must hold
# what the redirected run of the same entries writes, a rejected entry, the
# overflow report with its key wait, the break key, the editing keys, the
# key line, the cursor's place and visibility, and the shell's next output
# below everything shown. What wine's terminal console cannot show (the
# cursor's shape, Ctrl-Break as a key, a size change) is tested on the fake
# console (tests/windows).
#
#   tests/windows/console_under_wine.sh PROGRAM
# PROGRAM runs loncalc.exe under wine (build-windows/loncalc-emulated).
set -uo pipefail
program=${1:?program}
failures=0
count=0
runs=0
tmux=(true)
trap '"${tmux[@]}" kill-server 2>/dev/null' EXIT

# One run in a fresh 80 x 25 terminal that starts cleared, as a new console
# window does; the shell's line after it says how it ended. Each run has a
# tmux server of its own.
start() {
  "${tmux[@]}" kill-server 2>/dev/null
  runs=$((runs + 1))
  tmux=(tmux -L "loncalc-console-$$-$runs" -f /dev/null)
  "${tmux[@]}" new-session -d -x 80 -y 25 -s run \
    "env $* sh -c 'trap : INT; printf \"\\033[H\\033[2J\"; \"\$0\"; printf \"[exit %s]\" \$?; exec sleep 600' $program"
}
screen() { "${tmux[@]}" capture-pane -p -t run; }
row() { screen | sed -n "${1}p"; }
# The colour codes that row N's text is shown with: the last SGR that tmux
# gives before its first character that is not a blank (tmux carries its
# colours on from row to row without repeating them).
colour_of_row() {
  "${tmux[@]}" capture-pane -p -e -t run | head -n "$1" |
    perl -pe 'if (eof) { s/^((?:\e\[[0-9;]*m| )*).*/$1/s }' | grep -o $'\e\\[[0-9;]*m' | tail -1 | tr -d $'\e[m'
}
cursor() { "${tmux[@]}" display -p -t run '#{cursor_y},#{cursor_x},#{cursor_flag}'; }
keys() { "${tmux[@]}" send-keys -t run "$@"; }
typed() { "${tmux[@]}" send-keys -t run -l "$1"; }
# Polls until the condition holds; false when it never does (20 s).
eventually() {
  local i
  for ((i = 0; i < 1000; i++)); do
    eval "$1" && return 0
    sleep 0.02
  done
  return 1
}
row_is() { [[ "$(row "$1")" == "$2" ]]; }
check() {
  local name=$1
  shift
  count=$((count + 1))
  if "$@"; then
    echo "ok $count - $name"
  else
    failures=$((failures + 1))
    echo "not ok $count - $name"
    screen | sed 's/^/  | /'
    echo "  cursor (row, column, shown from 0): $(cursor)"
  fi
}

# The redirected run's output of the same entries, as the rows a screen
# shows them (line ends CR LF, trailing blanks cut as tmux cuts them).
transcript_rows() {
  printf '%s' "$1" | "$program" | sed -e 's/\r$//' -e 's/ *$//'
}
# The rows above the shell's next line are the transcript's last lines (all
# of them when they fit on the screen), and nothing is below that line.
screen_is_transcript_then_shell() {
  local shell_row
  shell_row=$(screen | grep -n -x -F '[exit 0]' | cut -d: -f1)
  [[ -n $shell_row ]] || return 1
  [[ "$(screen | head -n $((shell_row - 1)))" == "$(transcript_rows "$1" | tail -n $((shell_row - 1)))" ]] &&
    [[ -z "$(screen | tail -n +$((shell_row + 1)) | tr -d ' \n')" ]]
}

title='          LONGITUDE CONVERSION HOURS TO DEGREES'
heading='          VALUE IN HOURS, MINUTES AND SECONDS OF TIME'
hours='          HOURS .........'
minutes='          Minutes(t) ....'
key_wait='Hit any key to return to system'

# --- the first screen, whole, and a normal run --------------------------------------
first_screen() {
  local want=$'\n\n\n'"$title"$'\n\n\n'"$heading"$'\n\n'"$hours"
  [[ "$(screen | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')" == "$want" ]] &&
    [[ "$(colour_of_row 4)" == 93 ]] && [[ "$(colour_of_row 7)" == 39 ]] &&
    [[ "$(colour_of_row 9)" == 93 ]] && [[ "$(cursor)" == 8,26,1 ]]
}
began=$(date +%s%N)
start
eventually 'row_is 9 "$hours"'
ready=$(date +%s%N)
check "the whole first screen: rows, colours (title and prompt yellow, heading light grey), the cursor after the prompt" first_screen
echo "# first prompt under wine after $(((ready - began) / 1000000)) ms"
typed $'1\r'
check "the typed entry stays, the next prompt waits with the cursor after it" \
  eventually '[[ "$(row 10)" == "$minutes" && "$(cursor)" == 9,26,1 && "$(row 9)" == "$hours 1" ]]'
typed $'2\r'
typed $'3\r'
check "the results in yellow and the last prompt in light red" \
  eventually '[[ "$(row 21)" == "                          press ENTER to finish" && "$(colour_of_row 16)" == 93 && "$(colour_of_row 21)" == 91 ]]'
typed $'\r'
check "the whole screen of a normal run is the redirected run's text, the shell's next line below it" \
  eventually 'screen_is_transcript_then_shell $'"'"'1\r2\r3\r\r'"'"

# --- a rejected entry ------------------------------------------------------------------
start
eventually 'row_is 9 "$hours"'
typed $'12:30\r'
check "a rejected entry: Redo from start, and the prompt asked again below it" \
  eventually '[[ "$(row 11)" == "Redo from start" && "$(row 12)" == "$hours" && "$(cursor)" == 11,26,1 ]]'
typed $'7\r0\r0\r\r'
check "after the rejection the run ends as the redirected run with the same lines" \
  eventually 'screen_is_transcript_then_shell $'"'"'12:30\r7\r0\r0\r\r'"'"

# --- Overflow and the key wait ---------------------------------------------------------
start
eventually 'row_is 9 "$hours"'
typed $'3E37\r0\r0\r'
check "Overflow: the report, then Hit any key to return to system" \
  eventually '[[ "$(screen)" == *Overflow* && "$(screen)" == *"$key_wait"* ]]'
sleep 0.3  # the wait first discards the keys typed before it
check "the key wait waits" eval '[[ "$(screen)" != *"[exit"* ]]'
typed 'q'
check "a key ends it with exit code 0, the shell's line below the report" \
  eventually '[[ "$(screen | grep -A1 -F "$key_wait" | tail -1)" == "[exit 0]" ]]'

# --- the break key ----------------------------------------------------------------------
start
eventually 'row_is 9 "$hours"'
typed $'1\r'
eventually 'row_is 10 "$minutes"'
typed '12'
keys C-c
check "the break key at an entry: *Break* right after the typed text, the key wait below" \
  eventually '[[ "$(row 10)" == "$minutes 12*Break*" && "$(row 11)" == "$key_wait" ]]'
sleep 0.3  # the wait first discards the keys typed before it
typed 'x'
check "a key ends the break report with exit code 0" eventually 'row_is 12 "[exit 0]"'

# --- Ins, Home, End, Del, Backspace, Esc ------------------------------------------------
start
eventually 'row_is 9 "$hours"'
typed '1234'
typed $'\e[H'  # Home (wine's terminal console reads CSI H and F)
keys DC        # Del
check "Home, then Del takes the character under the cursor" \
  eventually '[[ "$(row 9)" == "$hours 234" && "$(cursor)" == 8,26,1 ]]'
keys Right IC
typed '9'
check "Ins, then a character goes in before the cursor" \
  eventually '[[ "$(row 9)" == "$hours 2934" && "$(cursor)" == 8,28,1 ]]'
typed $'\e[F'  # End
keys BSpace
check "End, then Backspace takes the last character" \
  eventually '[[ "$(row 9)" == "$hours 293" && "$(cursor)" == 8,29,1 ]]'
typed $'\r'
eventually 'row_is 10 "$minutes"'
typed '77'
keys Escape
check "Esc erases the whole line" \
  eventually '[[ "$(row 10)" == "$minutes" && "$(cursor)" == 9,26,1 ]]'
typed $'5\r0\r\r'
check "the edited entries are the ones converted" \
  eventually 'screen_is_transcript_then_shell $'"'"'293\r5\r0\r\r'"'"

# --- the key line -----------------------------------------------------------------------------
key_line='1       2       3       4       5       6       7       8       9       10'
start
eventually 'row_is 9 "$hours"'
typed '4'
keys C-t
check "Ctrl-T shows the key line on the bottom row, in yellow, the cursor back on the entry" \
  eventually '[[ "$(row 25)" == "$key_line" && "$(colour_of_row 25)" == 93 && "$(cursor)" == 8,27,1 ]]'
keys C-t
check "Ctrl-T again blanks it" eventually '[[ -z "$(row 25 | tr -d " ")" && "$(cursor)" == 8,27,1 ]]'
keys C-t
typed $'2\r0\r0\r\r'
check "with the key line on the bottom row, the end moves the screen up a line for the shell's" \
  eventually '[[ "$(row 24)" == "$key_line" && "$(row 25)" == "[exit 0]" && "$(row 8)" == "$hours 42" ]]'

echo "# tests $count"
echo "# pass $((count - failures))"
echo "# fail $failures"
((failures == 0))

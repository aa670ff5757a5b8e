#!/usr/bin/env bash
# The redirection example of the zip's README.txt, run as it stands: its cmd
# lines become a batch file that wine's cmd runs beside loncalc.exe, and the
# file they write must end with the lines that README.txt shows (without
# the line ends' CR and the blanks at the ends of lines).
#   readme_example.sh README.txt PROGRAM.exe WINE_RUN
set -euo pipefail
readme=$1 exe=$2 wine_run=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The indented lines after "In cmd:" and after "ending with", up to a line
# that is not indented or blank.
block() {  # the line before the block, as an awk regex
  awk -v start="$1" '$0 ~ start { on = 1; getline; next }
                     on && /^    / { sub(/^    /, ""); print; next }
                     on && /^$/ { print; next }
                     on { exit }' "$readme" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}
commands=$(block 'In cmd:$')
expected=$(block 'ending with$')
[[ -n $commands && -n $expected ]] || { echo "README.txt: the example is not found"; exit 1; }
grep -q '^loncalc ' <<<"$commands" || { echo "README.txt: the example runs no loncalc"; exit 1; }

cp "$exe" "$work/loncalc.exe"
{ echo '@echo off'; printf '%s\n' "$commands"; } | sed 's/$/\r/' >"$work/example.bat"
(cd "$work" && "$wine_run" cmd /c example.bat </dev/null >"$work/cmd.out" 2>&1) || true
[[ -f $work/out.txt ]] || { echo "the example wrote no out.txt:"; cat "$work/cmd.out"; exit 1; }
lines=$(wc -l <<<"$expected")
actual=$(tr -d '\r' <"$work/out.txt" | sed 's/ *$//' | tail -n "$lines")
if [[ $actual != "$expected" ]]; then
  echo "README.txt's example differs from what loncalc.exe writes:"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
  exit 1
fi
echo "README.txt's cmd example writes what README.txt shows"

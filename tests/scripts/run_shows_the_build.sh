#!/usr/bin/env bash
# scripts/run in a copy of the tree: a compile error reaches the user's screen
# and the run fails; once fixed, the build's progress goes to standard error
# and standard output holds the program's output alone, byte for byte that of
# the program under test; with nothing to rebuild, nothing but that output.
# It builds the program without the tests, and with the compiler, CMake and
# Ninja at hand it never calls the package manager: the package tools on the
# PATH here fail and leave a mark.
#   run_shows_the_build.sh SOURCE_DIR PROGRAM
set -euo pipefail
source=$1 program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/package-tools"
for tool in apt apt-get aptitude dpkg dpkg-query sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$work/package-tools.called" \
    >"$work/package-tools/$tool"
  chmod +x "$work/package-tools/$tool"
done
export PATH="$work/package-tools:$PATH"

tar -C "$source" --exclude='./build*' --exclude=./.git --exclude=./out -cf - . |
  tar -C "$work" -xf -
keys=$'1\r2\r3\r\r'
expected=$(printf '%s' "$keys" | "$program" | od -An -c)

fail() {
  echo "$1"
  shift
  for file in "$@"; do
    echo "--- $file:"
    cat "$work/$file"
  done
  exit 1
}

echo 'int broken_on_purpose = undeclared_name_on_purpose;' >>"$work/main.cpp"
status=0
"$work/scripts/run" </dev/null >"$work/broken.out" 2>&1 || status=$?
[[ ! -e $work/package-tools.called ]] ||
  fail "scripts/run called the package manager" package-tools.called broken.out
((status != 0)) || fail "scripts/run succeeded with a compile error" broken.out
grep -q "main.cpp:.*error:.*undeclared_name_on_purpose" "$work/broken.out" ||
  fail "the compiler's message is not on the screen" broken.out

cp "$source/main.cpp" "$work/main.cpp"
printf '%s' "$keys" | "$work/scripts/run" >"$work/fixed.out" 2>"$work/fixed.err" ||
  fail "scripts/run failed after the fix" fixed.err
grep -q 'Linking CXX executable loncalc' "$work/fixed.err" ||
  fail "the build's progress is not on standard error" fixed.err
[[ $(od -An -c <"$work/fixed.out") == "$expected" ]] ||
  fail "standard output is not the program's output alone" fixed.out fixed.err

printf '%s' "$keys" | "$work/scripts/run" >"$work/again.out" 2>"$work/again.err"
[[ ! -s $work/again.err ]] || fail "an up-to-date build is not quiet" again.err
[[ $(od -An -c <"$work/again.out") == "$expected" ]] ||
  fail "standard output is not the program's output alone" again.out
grep -qx 'LONCALC_TESTS:BOOL=OFF' "$work/build-run/CMakeCache.txt" ||
  fail "scripts/run configured the tests" build-run/CMakeCache.txt
[[ ! -e $work/build-run/tests ]] || fail "scripts/run built the tests"
echo "compile error shown, progress on standard error, up-to-date build quiet," \
  "no tests built, no package manager called"

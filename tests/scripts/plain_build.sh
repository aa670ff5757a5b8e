#!/usr/bin/env bash
# The README's build without root and without test libraries, run as it
# stands in a copy of the tree: its configure looks for no test library
# (GoogleTest, GMP, libvterm, Google Benchmark, pkg-config), its program
# writes what the program under test writes, and its install puts the
# program and the manual page under the prefix.
#   plain_build.sh SOURCE_DIR README PROGRAM
set -euo pipefail
source=$1 readme=$(realpath "$2") program=$(realpath "$3")
work=$(mktemp -d)
trap '[[ -n ${KEEP:-} ]] || rm -rf "$work"' EXIT

# The indented block after the paragraph that starts "Or built without root".
commands=$(awk '/^Or built without root/ { on = 1; next }
                on && /^    / { sub(/^    /, ""); print; found = 1; next }
                on && found { exit }' "$readme")
build=$(grep -x 'cmake -S \. -B build .*-DLONCALC_TESTS=OFF.*' <<<"$commands") ||
  { echo "README: no plain build command found in:"; echo "$commands"; exit 1; }
run=$(grep -x 'build/loncalc' <<<"$commands") || { echo "README: no run of build/loncalc"; exit 1; }
install=$(grep '^cmake --install build ' <<<"$commands" | sed 's/ *#.*//') ||
  { echo "README: no install command"; exit 1; }

tar -C "$source" --exclude='./build*' --exclude=./.git --exclude=./out -cf - . |
  tar -C "$work" -xf -
mkdir "$work/home"
cd "$work"
HOME=$work/home CMAKE_BUILD_PARALLEL_LEVEL=4 bash -c "$build" >build.log 2>&1 ||
  { echo "the README's build failed: $build"; cat build.log; exit 1; }

if found=$(grep -E '^(GTest_DIR|GTEST_|benchmark_DIR|PKG_CONFIG_EXECUTABLE|pkgcfg_lib_|GMP|VTERM)' \
             build/CMakeCache.txt); then
  echo "the README's build looked for test libraries:"
  echo "$found"
  exit 1
fi

keys=$'23\r59\r59.99\r\r'
[[ $(printf '%s' "$keys" | bash -c "$run" | od -An -c) == \
   "$(printf '%s' "$keys" | "$program" | od -An -c)" ]] ||
  { echo "the README's build/loncalc writes other output than the program under test ($work)"; exit 1; }

HOME=$work/home bash -c "$install" >install.log 2>&1 ||
  { echo "the README's install failed: $install"; cat install.log; exit 1; }
for file in bin/loncalc share/man/man1/loncalc.1; do
  [[ -e home/.local/$file ]] || { echo "the README's install put no $file under ~/.local"; exit 1; }
done
echo "the README's plain build: no test library looked for, the program's output, installed"

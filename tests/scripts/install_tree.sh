#!/usr/bin/env bash
# `cmake --install` into an empty prefix yields exactly the program and its
# manual page: the program as built, the page as written.
#   install_tree.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -mindepth 1 ! -type d | sort)
expected=$'./bin/loncalc\n./share/man/man1/loncalc.1'
if [[ $installed != "$expected" ]]; then
  printf 'installed:\n%s\nexpected:\n%s\n' "$installed" "$expected"
  exit 1
fi
[[ -x $prefix/bin/loncalc ]] || { echo "bin/loncalc is not executable"; exit 1; }
cmp "$build/loncalc" "$prefix/bin/loncalc"
cmp "$source/man/loncalc.1" "$prefix/share/man/man1/loncalc.1"
echo "installed exactly: $(echo $installed)"

#!/bin/sh
# The page's link, run by CMake (RULE_LAUNCH_LINK): fails when the linker
# reports that a name in cmake/page_suspending_functions.txt matches no
# function, as after a change that renamed, inlined or removed one; the list
# must then be renewed (see cmake/page.cmake), or the module would suspend
# through code that cannot resume.
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$@" 2>"$log"
status=$?
cat "$log" >&2
[ "$status" -eq 0 ] || exit "$status"
if grep -q 'Asyncify onlylist contained' "$log"; then
  echo "cmake/page_suspending_functions.txt names a function this build does not have" >&2
  exit 1
fi

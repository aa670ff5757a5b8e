#!/usr/bin/env bash
# loncalc.exe carries what Explorer's Properties and Windows' loader read:
# a version resource whose file and product versions are the release's
# (debian/changelog without the Debian revision), with the name and the
# copyright, and an application manifest that runs it as its invoker and
# names the Windows versions it was written for.
#   resources.sh PROGRAM.exe CHANGELOG WINDRES
set -euo pipefail
exe=$1 changelog=$2 windres=$3
version=$(sed -n '1s/^loncalc (\([0-9.]*\)\(-[^)]*\)\{0,1\}).*/\1/p' "$changelog")
[[ -n $version ]] || { echo "no version on the first line of $changelog"; exit 1; }
rc=$("$windres" -i "$exe" -O rc)
status=0
expect() {  # what: a line of the decompiled resources, as an extended regex
  grep -qE "$2" <<<"$rc" || { echo "loncalc.exe has no $1 (${2})"; status=1; }
}
commas=${version//./, }
expect "file version" "^ *FILEVERSION $commas, 0\$"
expect "product version" "^ *PRODUCTVERSION $commas, 0\$"
expect "file version text" "VALUE \"FileVersion\", \"$version\"\$"
expect "product version text" "VALUE \"ProductVersion\", \"$version\"\$"
expect "product name" 'VALUE "ProductName", "loncalc"$'
expect "original file name" 'VALUE "OriginalFilename", "loncalc.exe"$'
expect "copyright" 'VALUE "LegalCopyright", "Copyright \(c\) [0-9]{4} .+"$'
expect "manifest" '^1 24 /\* RT_MANIFEST \*/$'
expect "manifest asking for no elevation" 'requestedExecutionLevel level=""asInvoker""'
expect "manifest naming Windows 10 and 11" 'supportedOS Id=""\{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a\}""'
((status == 0)) && echo "loncalc.exe $version: version resource and manifest in place"
exit "$status"

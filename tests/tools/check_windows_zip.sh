#!/usr/bin/env bash
# The unpacked Windows zip: its README.txt is the one for Windows users and
# LICENSE.txt the licence, both with CR LF line ends and the version filled
# in; the programs are stripped, each names its debug file beside it, and
# the README's way from a report's offset to a function holds with them.
#   check_windows_zip.sh FOLDER WINDOWS_BUILD SOURCE_ROOT VERSION
set -euo pipefail
folder=$1
build=$2
root=$3
version=$4
fail() {
    echo "$1"
    exit 1
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
crlf() { sed -e "s/@PROJECT_VERSION@/$version/g" -e 's/$/\r/' "$1"; }
cmp -s "$folder/README.txt" <(crlf "$root/packaging/windows/README.txt") ||
    fail "README.txt is not packaging/windows/README.txt with CR LF line ends"
cmp -s "$folder/LICENSE.txt" <(crlf "$root/LICENSE") || fail "LICENSE.txt is not LICENSE with CR LF line ends"
for program in encoder decode; do
    exe=$folder/$program.exe
    sections=$(i686-w64-mingw32-objdump -h "$exe")
    grep -q '\.debug_' <<<"$sections" && fail "$program.exe holds debug information"
    [ -z "$(i686-w64-mingw32-nm "$exe" 2>/dev/null)" ] || fail "$program.exe holds symbols"
    i686-w64-mingw32-objcopy --dump-section .gnu_debuglink="$scratch/link" "$exe" "$scratch/copy"
    link=$(tr '\0' '\n' <"$scratch/link" | head -1)
    [ "$link" = "$program.exe.debug" ] || fail "$program.exe names [$link] as its debug file"
    # The offset of the entry from the code section, as a report gives it,
    # then the README's recipe with the zip's files.
    text() { i686-w64-mingw32-objdump -h "$1" | awk '$2 == ".text" {print "0x" $4}'; }
    entry=_${program^}Main
    address=0x$(i686-w64-mingw32-nm "$build/$program.exe" | awk -v entry="$entry" '$3 == entry {print $1}')
    offset=$((address - $(text "$build/$program.exe")))
    named=$(i686-w64-mingw32-addr2line -f -C -e "$exe" "$(printf '0x%08X' $(($(text "$exe") + offset)))" | head -1)
    [ "$named" = "${program^}Main" ] || fail "the offset of $entry in $program.exe leads to [$named]"
done
echo "README.txt and LICENSE.txt for Windows users; stripped programs whose reports lead to functions"

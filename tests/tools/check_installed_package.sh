#!/usr/bin/env bash
# The Debian package installed for real (as root, on a host to try it on,
# such as tools/fresh-host's): dpkg takes it, the README's example runs with
# the installed programs, `man encoder` shows the page, and the manual
# page's recipe leads from a report's offset to its function with the
# stripped /usr/bin/encoder, its debug information being found by build ID
# under /usr/lib/debug. The package is removed again.
#   check_installed_package.sh BUILD_DIR README
set -euo pipefail
build=$(cd "$1" && pwd)
readme=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(mktemp -d)
trap 'dpkg -r encoder >/dev/null 2>&1 || true; rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log"
dpkg --print-foreign-architectures | grep -qx i386 || [ "$(dpkg --print-architecture)" = i386 ] ||
    dpkg --add-architecture i386
dpkg -i "$out"/encoder_*_i386.deb
"$here/readme_example.sh" "$readme" /usr/bin
MANPAGER=cat man encoder | grep -q "RUN-TIME ERRORS"
for program in encoder decode; do
    built=$build/$program
    [ "$program" = decode ] && built=$build/tools/decode/decode
    entry=${program^}Main
    base=$(readelf -lW "$built" | awk '$1 == "LOAD" && /R E/ {print $3; exit}')
    offset=$((0x$(nm "$built" | awk -v entry="$entry" '$3 == entry {print $1}') - base))
    # The recipe of encoder(1), word for word.
    base=$(readelf -lW /usr/bin/$program | grep 'LOAD.*R E' | awk '{print $3}')
    named=$(addr2line -f -C -e /usr/bin/$program "$(printf '0x%08x' $((base + offset)))" | head -1)
    [ "$named" = "$entry" ] || { echo "the offset of $entry leads to [$named] in /usr/bin/$program"; exit 1; }
done
echo "the installed package runs the README's example, and its reports lead to functions"

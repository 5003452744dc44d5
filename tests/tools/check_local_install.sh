#!/usr/bin/env bash
# `cmake --install` to /usr/local for real (as root, on a host to try it on,
# such as tools/fresh-host's), under umask 077: folders 0755, files 0644 and
# programs 0755; the README's example runs with the installed programs,
# `man encoder` shows the page, the README's recipe for /usr/local (the
# debug file named by the build ID) leads from a report's offset to its
# function, and `cmake -P BUILD/uninstall.cmake` leaves /usr/local as it was.
#   check_local_install.sh BUILD_DIR README
set -euo pipefail
build=$(cd "$1" && pwd)
readme=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(mktemp -d)
trap '[ -f "$build/install_manifest.txt" ] && cmake -P "$build/uninstall.cmake" >/dev/null 2>&1; rm -rf "$out"' EXIT
fail() {
    echo "$1"
    exit 1
}
listing() { find /usr/local -printf '%M %p\n' | LC_ALL=C sort; }
before=$(listing)
(umask 077 && cmake --install "$build" --prefix /usr/local >"$out/install.log")
odd=$(find /usr/local/bin/encoder /usr/local/bin/decode /usr/local/lib/debug /usr/local/share/doc/encoder \
    /usr/local/share/man/man1 \( -type d ! -perm 755 \) -o \( -type f -path '/usr/local/bin/*' ! -perm 755 \) -o \
    \( -type f ! -path '/usr/local/bin/*' ! -perm 644 \))
[ -z "$odd" ] || fail "modes other than 0755 for folders and programs, 0644 for files: $odd"
"$here/readme_example.sh" "$readme" /usr/local/bin
MANPAGER=cat man encoder | grep -q "RUN-TIME ERRORS" || fail "man encoder does not show the page"
for program in encoder decode; do
    built=$build/$program
    [ "$program" = decode ] && built=$build/tools/decode/decode
    entry=${program^}Main
    base=$(readelf -lW "$built" | awk '$1 == "LOAD" && /R E/ {print $3; exit}')
    offset=$((0x$(nm "$built" | awk -v entry="$entry" '$3 == entry {print $1}') - base))
    # The README's recipe for /usr/local, step by step.
    id=$(readelf -n /usr/local/bin/$program | grep 'Build ID' | awk '{print $3}')
    base=$(readelf -lW /usr/local/bin/$program | grep 'LOAD.*R E' | awk '{print $3}')
    named=$(addr2line -f -C -e "/usr/local/lib/debug/.build-id/${id:0:2}/${id:2}.debug" \
        "$(printf '0x%08x' $((base + offset)))" | head -1)
    [ "$named" = "$entry" ] || fail "the offset of $entry leads to [$named] with /usr/local/bin/$program"
done
cmake -P "$build/uninstall.cmake" >"$out/uninstall.log"
after=$(listing)
if [ "$after" != "$before" ]; then
    echo "after the uninstall /usr/local differs from before the install:"
    diff <(echo "$before") <(echo "$after") || true
    exit 1
fi
echo "cmake --install to /usr/local: modes, the README's example and recipe, and an uninstall that leaves nothing"

#!/usr/bin/env bash
# Two builds of the same sources give the same bytes: the tree is copied
# into two folders (the second's path holds spaces), each is built at its
# own time under its own umask (022, then 002), time zone (UTC+14, then
# UTC-12) and locale with one SOURCE_DATE_EPOCH, and encoder, decode,
# encoder.exe, decode.exe and the Windows zip of both are compared byte for
# byte. The upstream tarball is made twice, from the tree and from a clone
# in a path with spaces, under other umasks, time zones and locales, and
# compared too. (The Debian packages are compared by reprotest, in
# tools/debian-build.) The second copy is built with its tests and built
# again, which must write nothing (no program is linked again); its tests
# then run there: they pass in a path with spaces.
#   check_reproducible.sh SOURCE_ROOT
# Needs the packages of ./check --windows.
set -euo pipefail
root=$(cd "$1" && pwd)
work=$(mktemp -d)
chmod 755 "$work" # the tests run part of themselves as a user who is not root
# KEEP_WORK=1 keeps the two builds for a look at what differs.
if [ -n "${KEEP_WORK:-}" ]; then echo "the builds are in $work"; else trap 'rm -rf "$work"' EXIT; fi
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 1798156800)}

source "$root/tests/helpers/copy_tree.sh"

# build TREE UMASK TESTS ZONE LOCALE: the Linux and Windows builds of TREE
# and their packages, in TREE/build and TREE/build-windows, in that time
# zone (a POSIX TZ, which needs no zone files) and locale.
build() {
    local tree=$1
    (
        umask "$2"
        export TZ=$4 LC_ALL=$5
        cd "$tree"
        cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i386.cmake -DENCODER_TESTS="$3"
        cmake --build build -j"$(nproc)"
        cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
        cmake --build build-windows -j"$(nproc)" --target encoder decode encoder_release decode_release
        cpack --config build-windows/CPackConfig.cmake -B build-windows/packages
    ) >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the build in $tree failed"; exit 1; }
}

# rebuilt_nothing TREE: building TREE's two builds again, with nothing
# changed, writes no file outside CMake's own records: no program is linked
# again (a dependency read wrongly, a path split at its spaces, would relink
# every program on every build, and relink them while tests run them).
rebuilt_nothing() {
    local tree=$1 changed
    touch "$work/built"
    (
        cd "$tree"
        cmake --build build -j"$(nproc)"
        cmake --build build-windows -j"$(nproc)" --target encoder decode encoder_release decode_release
    ) >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the second build in $tree failed"; exit 1; }
    changed=$(cd "$tree" && find build build-windows -newer "$work/built" -type f ! -path '*/CMakeFiles/*')
    [ -z "$changed" ] || { echo "a build with nothing changed in $tree wrote:"; echo "$changed"; exit 1; }
}

one=$work/one/encoder
two="$work/two words/a clone"
copy_tree "$root" "$one"
copy_tree "$root" "$two"
build "$one" 022 OFF EAST-14 C
sleep 1
build "$two" 002 ON WEST+12 C.UTF-8
rebuilt_nothing "$two"

version=$(awk -F= '/^CMAKE_PROJECT_VERSION:/ {print $2}' "$one/build/CMakeCache.txt")
failed=0
for file in build/encoder build/tools/decode/decode build/release/encoder build/release/decode \
    build-windows/encoder.exe build-windows/decode.exe build-windows/release/encoder.exe \
    build-windows/release/decode.exe "build-windows/packages/encoder-$version-windows-i686.zip"; do
    if ! cmp "$one/$file" "$two/$file"; then
        failed=1
    fi
done
if git -C "$root" rev-parse --verify -q HEAD >/dev/null; then
    (umask 022 && TZ=UTC LC_ALL=C "$root/tools/upstream-tarball" "$work/tarball-one") >/dev/null 2>&1
    git clone -q "$root" "$work/two words/clone"
    (umask 077 && TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
        "$work/two words/clone/tools/upstream-tarball" "$work/tarball-two") >/dev/null 2>&1
    cmp "$work/tarball-one/encoder_$version.orig.tar.gz" "$work/tarball-two/encoder_$version.orig.tar.gz" || failed=1
fi
[ "$failed" = 0 ] || { echo "two builds of the same sources differ"; exit 1; }
echo "two builds of the same sources give the same programs, zip and upstream tarball"
ctest --test-dir "$two/build" -j"$(nproc)" --output-on-failure --timeout 300

#!/usr/bin/env bash
# The Debian package of a build: CPack makes encoder_VERSION_i386.deb from
# the same install, with its metadata (no dependencies: the programs are
# static), exactly the installed files under /usr, and programs that run the
# README's example once unpacked.
#   check_package.sh BUILD_DIR README VERSION
set -euo pipefail
build=$1
readme=$2
version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    exit 1
fi
deb=$out/encoder_${version}_i386.deb
made=$(cd "$out" && ls -- *.deb)
if [ "$made" != "encoder_${version}_i386.deb" ]; then
    echo "CPack made [$made]; encoder_${version}_i386.deb wanted"
    exit 1
fi

fail() {
    echo "$1"
    exit 1
}
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = encoder ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version); $version wanted"
[ "$(field Architecture)" = i386 ] || fail "Architecture: $(field Architecture); i386 wanted"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
for name in Depends Pre-Depends Recommends; do
    [ -z "$(field "$name")" ] || fail "$name: $(field "$name"); the programs are static"
done
description=$(field Description)
summary=$(head -1 <<<"$description")
long=$(tail -n +2 <<<"$description")
[ -n "$summary" ] && [ "${#summary}" -le 80 ] || fail "the short description: [$summary]"
[ "$(wc -l <<<"$long")" -ge 2 ] || fail "no long description: [$description]"
if awk 'length > 80 {bad = 1} END {exit !bad}' <<<"$long"; then
    fail "the long description has lines over 80 characters"
fi

listed=$(dpkg-deb -c "$deb" | awk '{print substr($1, 1, 1), $2, $6}' | LC_ALL=C sort)
wanted="d root/root ./usr/
d root/root ./usr/bin/
d root/root ./usr/share/
d root/root ./usr/share/man/
d root/root ./usr/share/man/man1/
- root/root ./usr/bin/decode
- root/root ./usr/bin/encoder
- root/root ./usr/share/man/man1/decode.1
- root/root ./usr/share/man/man1/encoder.1"
wanted=$(LC_ALL=C sort <<<"$wanted")
if [ "$listed" != "$wanted" ]; then
    echo "the package holds:"
    echo "$listed"
    echo "wanted:"
    echo "$wanted"
    exit 1
fi

dpkg-deb -x "$deb" "$out/root"
"$here/readme_example.sh" "$readme" "$out/root/usr/bin"
echo "encoder_${version}_i386.deb holds the 4 files under /usr, no dependencies"

#!/usr/bin/env bash
# The Debian package of a build: CPack makes encoder_VERSION_i386.deb from
# the same install, with its metadata (no dependencies: the programs are
# static; Multi-Arch: foreign), exactly the installed files under /usr with
# root as owner and fixed modes whatever the builder's umask, programs that
# run the README's example once unpacked and whose reports lead to their
# functions, and nothing lintian --pedantic would say.
#   check_package.sh BUILD_DIR README VERSION
set -euo pipefail
build=$1
readme=$2
version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/installed_files.sh"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# A umask that lets the group write: the package's modes must not follow it.
if ! (umask 002 && cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1); then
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

[ "$(field Multi-Arch)" = foreign ] || fail "Multi-Arch: $(field Multi-Arch); foreign wanted"

# Every entry root's, of the install's modes.
owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root" {print $6}')
[ -z "$owners" ] || fail "entries not owned by root: $owners"
dpkg-deb -x "$deb" "$out/root"
listed=$(installed_tree_listing "$out/root/usr")
if [ "$listed" != "$package_tree_wanted" ]; then
    echo "the package holds under /usr:"
    echo "$listed"
    echo "wanted:"
    echo "$package_tree_wanted"
    exit 1
fi
odd=$(dpkg-deb -c "$deb" | awk '{mode = substr($1, 2)
    if ($1 ~ /^d/ || $6 ~ /^\.\/usr\/bin\//) ok = mode == "rwxr-xr-x"; else ok = mode == "rw-r--r--"
    if (!ok) print $1, $6}')
[ -z "$odd" ] || fail "modes other than 0755 for folders and programs, 0644 for files: $odd"
check_installed_programs "$build" "$out/root/usr"
entry=$(zcat "$out/root/usr/share/doc/encoder/changelog.gz" | head -1)
[[ $entry == "encoder ($version) "* ]] || fail "the changelog's latest entry is not of $version: $entry"
"$here/readme_example.sh" "$readme" "$out/root/usr/bin"

# lintian, where it is installed (CI installs it): no error, no warning,
# pedantic tags included.
if command -v lintian >/dev/null; then
    status=0
    lintian --pedantic --fail-on error,warning,pedantic "$deb" >"$out/lintian" 2>&1 || status=$?
    tags=$(grep -v '^running with root privileges' "$out/lintian" || true)
    if [ "$status" != 0 ] || [ -n "$tags" ]; then
        echo "lintian --pedantic (status $status):"
        echo "$tags"
        exit 1
    fi
    echo "lintian --pedantic: nothing to say"
else
    echo "lintian is not installed: the package was not linted"
fi
# CPack's source package: one tarball of the tree, no build folder in it.
source_root=$(awk -F= '/^CMAKE_HOME_DIRECTORY:/ {print $2}' "$build/CMakeCache.txt")
if ! cpack --config "$build/CPackSourceConfig.cmake" -B "$out/source" >"$out/source.log" 2>&1; then
    cat "$out/source.log"
    exit 1
fi
made=$(cd "$out/source" && find . -maxdepth 1 -type f -printf '%f\n')
[ "$made" = "encoder-$version.tar.gz" ] || fail "the source package is [$made]; encoder-$version.tar.gz wanted"
tar -tzf "$out/source/encoder-$version.tar.gz" | sed "s|^encoder-$version/||" | LC_ALL=C sort >"$out/source.list"
if grep -E '^(build[^/]*|\.git|_CPack_Packages)(/|$)' "$out/source.list"; then
    fail "the source package holds the entries above"
fi
if git -C "$source_root" rev-parse --git-dir >/dev/null 2>&1; then
    missing=$(git -C "$source_root" ls-files | LC_ALL=C sort | comm -23 - "$out/source.list")
    [ -z "$missing" ] || fail "the source package lacks: $missing"
fi

echo "encoder_${version}_i386.deb holds the programs, their debug files, pages and licence, no dependencies"

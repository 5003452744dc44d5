#!/usr/bin/env bash
# The install tree of a build: `cmake --install BUILD --prefix DIR` puts
# exactly the two programs (stripped), their debug information, their
# compressed manual pages, the copyright file and the changelog under DIR
# (nothing that only Debian reads), the pages carry the project's version,
# a report's offset still leads to its function, and the installed programs
# run the README's example.
#   check_install.sh BUILD_DIR README VERSION
set -euo pipefail
build=$1
readme=$2
version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/installed_files.sh"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
# A umask that lets the group write: the tree's modes must not follow it.
(umask 002 && cmake --install "$build" --prefix "$prefix/tree" >"$prefix/install.log")

listed=$(installed_tree_listing "$prefix/tree")
if [ "$listed" != "$installed_tree_wanted" ]; then
    echo "the install tree holds:"
    echo "$listed"
    echo "wanted:"
    echo "$installed_tree_wanted"
    exit 1
fi
odd=$(cd "$prefix/tree" && find . -mindepth 1 \( -type d ! -perm 755 \) -o \
    \( -type f -path './bin/*' ! -perm 755 \) -o \( -type f ! -path './bin/*' ! -perm 644 \))
[ -z "$odd" ] || { echo "modes other than 0755 for folders and programs, 0644 for files: $odd"; exit 1; }
check_installed_programs "$build" "$prefix/tree"
for program in encoder decode; do
    if ! zcat "$prefix/tree/share/man/man1/$program.1.gz" | grep '^\.TH ' |
        grep -qF "\"encoder $version\""; then
        echo "share/man/man1/$program.1.gz does not show version $version"
        exit 1
    fi
done
if ! grep -qF "version $version" "$readme"; then
    echo "the README does not show version $version"
    exit 1
fi
"$here/readme_example.sh" "$readme" "$prefix/tree/bin"
echo "the install tree holds the programs, their debug files, pages and licence, version $version"

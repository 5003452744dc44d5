#!/usr/bin/env bash
# The install tree of a build: `cmake --install BUILD --prefix DIR` puts
# exactly the two programs (stripped), their debug information, their
# compressed manual pages, the copyright file and the changelog under DIR
# (nothing that only Debian reads), with modes 0755 and 0644 whatever the
# umask; `cmake -P BUILD/uninstall.cmake` removes it all again; the pages
# carry the project's version, a report's offset still leads to its
# function, and the installed programs run the README's example.
#   check_install.sh BUILD_DIR README VERSION
set -euo pipefail
build=$1
readme=$2
version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/installed_files.sh"

# same_tree WHAT LISTED WANTED_WHAT WANTED: fails, showing both, unless the
# two listings are the same.
same_tree() {
    [ "$2" = "$4" ] && return
    printf '%s\n' "$1" "$2" "$3" "$4"
    exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Under a umask that lets the group write and under one that keeps
# everything private, the tree's modes are the rules' own, not the umask's.
# The prefix already holds share/man, as /usr/local does on Debian; the
# uninstall leaves it as it found it.
for mask in 002 077; do
    prefix=$scratch/$mask/local
    mkdir -p -m 755 "$scratch/$mask" "$prefix" "$prefix/share" "$prefix/share/man"
    before=$(installed_tree_listing "$scratch/$mask")
    (umask "$mask" && cmake --install "$build" --prefix "$prefix" >"$scratch/install.log")
    same_tree "umask $mask: the install tree holds:" "$(installed_tree_listing "$prefix")" \
        "wanted:" "$installed_tree_wanted"
    odd=$(cd "$prefix" && find . -mindepth 1 \( -type d ! -perm 755 \) -o \
        \( -type f -path './bin/*' ! -perm 755 \) -o \( -type f ! -path './bin/*' ! -perm 644 \))
    [ -z "$odd" ] || { echo "umask $mask: modes other than 0755 for folders and programs, 0644 for files: $odd"; exit 1; }
    check_installed_programs "$build" "$prefix"
    for program in encoder decode; do
        if ! zcat "$prefix/share/man/man1/$program.1.gz" | grep '^\.TH ' |
            grep -qF "\"encoder $version\""; then
            echo "share/man/man1/$program.1.gz does not show version $version"
            exit 1
        fi
    done
    "$here/readme_example.sh" "$readme" "$prefix/bin"
    cmake -P "$build/uninstall.cmake" >"$scratch/uninstall.log"
    same_tree "umask $mask: after cmake -P uninstall.cmake the prefix holds:" \
        "$(installed_tree_listing "$scratch/$mask")" "as before the install:" "$before"
done
if ! grep -qF "version $version" "$readme"; then
    echo "the README does not show version $version"
    exit 1
fi
echo "the install tree holds the programs, their debug files, pages and licence, version $version"

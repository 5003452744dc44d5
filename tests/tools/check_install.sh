#!/usr/bin/env bash
# The install tree of a build: `cmake --install BUILD --prefix DIR` puts
# exactly the two programs and their manual pages under DIR, the pages carry
# the project's version, and the installed programs run the README's example.
#   check_install.sh BUILD_DIR README VERSION
set -euo pipefail
build=$1
readme=$2
version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/tree" >"$prefix/install.log"

listed=$(cd "$prefix/tree" && find . -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort)
wanted="d ./bin
d ./share
d ./share/man
d ./share/man/man1
f ./bin/decode
f ./bin/encoder
f ./share/man/man1/decode.1
f ./share/man/man1/encoder.1"
wanted=$(LC_ALL=C sort <<<"$wanted")
if [ "$listed" != "$wanted" ]; then
    echo "the install tree holds:"
    echo "$listed"
    echo "wanted:"
    echo "$wanted"
    exit 1
fi
for program in encoder decode; do
    if [ ! -x "$prefix/tree/bin/$program" ]; then
        echo "bin/$program is not executable"
        exit 1
    fi
    if ! grep '^\.TH ' "$prefix/tree/share/man/man1/$program.1" | grep -qF "\"encoder $version\""; then
        echo "share/man/man1/$program.1 does not show version $version"
        exit 1
    fi
done
if ! grep -qF "version $version" "$readme"; then
    echo "the README does not show version $version"
    exit 1
fi
"$here/readme_example.sh" "$readme" "$prefix/tree/bin"
echo "the install tree holds the 4 files, version $version"

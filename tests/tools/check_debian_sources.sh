#!/usr/bin/env bash
# The facts debian/ repeats from the tree, checked against their homes:
# debian/copyright's licence paragraph is LICENSE's text (its empty lines
# written " ."), and debian/changelog's latest entry is of the project's
# version, as the first Debian revision of it or a later one.
#   check_debian_sources.sh SOURCE_ROOT VERSION
set -euo pipefail
root=$1
version=$2
failed=0
licence=$(sed -n '/^Permission/,$p' "$root/LICENSE" | sed -e 's/^$/./' -e 's/^/ /')
carried=$(awk '/^License: Expat$/ && ++seen == 2 {inside = 1; next}
    inside && !/^ / {exit} inside' "$root/debian/copyright")
if [ "$carried" != "$licence" ]; then
    echo "debian/copyright's Expat paragraph is not LICENSE's text:"
    diff <(echo "$licence") <(echo "$carried") || true
    failed=1
fi
entry=$(head -1 "$root/debian/changelog")
if ! [[ $entry =~ ^encoder\ \(${version//./\\.}-[1-9][0-9]*\)\  ]]; then
    echo "debian/changelog's latest entry is not of version $version: $entry"
    failed=1
fi
[ "$failed" = 0 ] && echo "debian/copyright and debian/changelog agree with LICENSE and version $version"
exit "$failed"

#!/usr/bin/env bash
# Fails when a component of the runtime calls into a component above it,
# other than through the named symbols (the run-time error's way up to the
# core's end of the program).
#   check_upward_calls.sh SYMBOL... -- OBJECTS... [-- OBJECTS...]...
# The object groups are the components, bottom first.
set -euo pipefail
allowed=()
while [ "$1" != "--" ]; do allowed+=("$1"); shift; done
shift
# Each group is kept as one string of paths separated by newlines, so that a
# path holding a space stays whole.
groups=()
current=""
for argument in "$@"; do
    if [ "$argument" = "--" ]; then
        groups+=("$current")
        current=""
    else
        current+="$argument"$'\n'
    fi
done
groups+=("$current")
status=0
seen=()
for ((i = 0; i < ${#groups[@]}; i++)); do
    mapfile -t below <<<"${groups[i]%$'\n'}"
    above=()
    for ((j = i + 1; j < ${#groups[@]}; j++)); do
        mapfile -t group <<<"${groups[j]%$'\n'}"
        above+=("${group[@]}")
    done
    [ ${#above[@]} -eq 0 ] && continue
    needed=$(nm -u "${below[@]}" 2>/dev/null | awk 'NF == 2 {print $2}' | sort -u)
    defined=$(nm --defined-only -g "${above[@]}" 2>/dev/null | awk 'NF == 3 {print $3}' | sort -u)
    for symbol in $(comm -12 <(echo "$needed") <(echo "$defined")); do
        if [[ " ${allowed[*]} " == *" $symbol "* ]]; then
            seen+=("$symbol")
            continue
        fi
        echo "component $((i + 1)) (bottom first) calls up to $(echo "$symbol" | c++filt)"
        status=1
    done
done
for symbol in "${allowed[@]}"; do
    if [[ " ${seen[*]-} " != *" $symbol "* ]]; then
        echo "no component calls up to $symbol: the allowed list is out of date"
        status=1
    fi
done
[ $status -eq 0 ] && echo "the only calls up the layers: ${allowed[*]}"
exit $status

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
groups=()
current=()
for argument in "$@"; do
    if [ "$argument" = "--" ]; then
        groups+=("${current[*]}")
        current=()
    else
        current+=("$argument")
    fi
done
groups+=("${current[*]}")
status=0
seen=()
for ((i = 0; i < ${#groups[@]}; i++)); do
    # shellcheck disable=SC2206
    below=(${groups[i]})
    above=()
    for ((j = i + 1; j < ${#groups[@]}; j++)); do
        # shellcheck disable=SC2206
        above+=(${groups[j]})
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

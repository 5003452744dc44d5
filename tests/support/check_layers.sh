#!/usr/bin/env bash
# Fails when a component of the runtime includes a header of a component
# above it: every include points down the layers, so each component can be
# read with only the ones below it.
#   check_layers.sh SOURCE_ROOT
set -euo pipefail
cd "$1"
# Bottom first; the platform lies below them all.
layers=(platform support heap strings textfile faults core)
status=0
for ((i = 1; i < ${#layers[@]}; i++)); do
    component=${layers[i]}
    allowed=("${layers[@]:0:i+1}")
    while IFS=: read -r file _ header; do
        target=${header#*\"}
        target=${target%%/*}
        if [[ " ${allowed[*]} " != *" $target "* ]]; then
            echo "$file includes $target/, which is above $component/"
            status=1
        fi
    done < <(grep -Hn '^#include "' "$component"/*.cpp "$component"/*.h)
done
[ $status -eq 0 ] && echo "every include of the runtime points down: ${layers[*]}"
exit $status

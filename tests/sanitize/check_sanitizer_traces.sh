#!/usr/bin/env bash
# What the sanitizer build leaves in the runtime's code, looked for in built
# files: references to the sanitizers' interfaces (__asan_*, __ubsan_*,
# __sanitizer_*) and trap checks, a branch to a ud2 that the compiler's
# undefined behaviour checks emit. (A ud2 no branch leads to, as the compiler
# puts after a naked function, is no check.)
#
#   check_sanitizer_traces.sh absent PROGRAM RUNTIME_ARCHIVE...
#       the product: PROGRAM refers to no sanitizer interface, and no
#       function of the runtime in it holds a trap check.
#   check_sanitizer_traces.sh present RUNTIME_ARCHIVE...
#       the sanitizer build: the runtime holds trap checks and its heap calls
#       the manual poisoning interface, so that the first form has
#       something to find.
set -euo pipefail
mode=$1
shift

# Functions of the given files that hold a trap check, one name a line.
trap_checks() {
    objdump -d --no-show-raw-insn "$@" | awk '
        / file format / { file = $1 }
        /^[0-9a-f]+ <.*>:$/ { fn = substr($2, 2, length($2) - 3) }
        /^ *[0-9a-f]+:\t/ {
            address = $1; sub(/:$/, "", address)
            if ($2 == "ud2") traps[file ":" address] = fn
            else if ($2 ~ /^j/ && $3 ~ /^[0-9a-f]+$/) branches[file ":" $3] = fn
        }
        END { for (target in branches) if (target in traps) print traps[target] }' | sort -u
}

case "$mode" in
absent)
    program=$1
    shift
    found=0
    interfaces=$(nm "$program" | awk '{print $NF}' | grep -E '^__(asan|ubsan|sanitizer)_' || true)
    if [ -n "$interfaces" ]; then
        echo "$program refers to sanitizer interfaces:"
        echo "$interfaces" | head -n 20
        found=1
    fi
    runtime=$(nm --defined-only "$@" 2>/dev/null | awk 'NF == 3 && $2 ~ /[tT]/ {print $3}' | sort -u)
    checks=$(trap_checks "$program")
    checked=$(comm -12 <(echo "$checks") <(echo "$runtime") | sed '/^$/d')
    if [ -n "$checked" ]; then
        echo "runtime functions in $program hold trap checks:"
        echo "$checked" | c++filt
        found=1
    fi
    [ "$found" = 0 ] && echo "$program: no sanitizer interface, no trap check in the runtime"
    exit "$found"
    ;;
present)
    checks=$(trap_checks "$@")
    checked=$(echo "$checks" | sed '/^$/d' | wc -l)
    poisoning=$(nm -u "$@" 2>/dev/null | awk '{print $NF}' | grep -cE '^__asan_(un)?poison_memory_region$' || true)
    echo "runtime functions with trap checks: $checked; references to manual poisoning: $poisoning"
    [ "$checked" -gt 0 ] && [ "$poisoning" -gt 0 ]
    ;;
*)
    echo "usage: check_sanitizer_traces.sh absent PROGRAM ARCHIVE... | present ARCHIVE..." >&2
    exit 2
    ;;
esac

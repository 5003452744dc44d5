#!/usr/bin/env bash
# Fails when a test program links another build of the layer than the
# product's: every function of the layer's archive that the program holds
# must be the archive's own, of the size the archive gives it, so that what
# the tests exercise is the very code the shipped programs run. (A second
# build of the layer, with a hook compiled into each entry, differs in the
# entries' sizes.) The wrapper layer's own functions (__wrap_...) are the
# test programs' alone.
#   check_one_platform.sh ARCHIVE -- SHIPPED_PROGRAM... -- TEST_PROGRAM...
set -euo pipefail
archive=$1
shift 2
shipped=()
while [ "$1" != -- ]; do shipped+=("$1"); shift; done
shift
# NAME SIZE for each function a file defines.
functions() {
    nm -S --defined-only "$1" 2>/dev/null | awk 'NF == 4 && $3 == "T" {print $4, $2}' | sort -u
}
own=$(functions "$archive")
status=0
for program in "${shipped[@]}" "$@"; do
    present=$(functions "$program" | grep -v '^__wrap_' || true)
    # The layer's functions the program holds, each as the archive has it.
    differing=$(join <(echo "$own") <(echo "$present") | awk '$2 != $3 {print $1}')
    if [ -n "$differing" ]; then
        echo "$program holds functions of the layer unlike $archive's:"
        echo "$differing" | head -20 | c++filt
        status=1
    fi
    if ! join <(echo "$own") <(echo "$present") | grep -q '^WriteFile '; then
        echo "$program holds no WriteFile of $archive"
        status=1
    fi
done
[ $status -eq 0 ] && echo "every program links the layer of $archive"
exit $status

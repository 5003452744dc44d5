#!/usr/bin/env bash
# Fails when a shipped program holds anything of the tests: a word of the
# failure switch or a platform function's name as text in what it loads,
# or a symbol that only tests reach (the test-only Win32 entries, the
# switch and its helpers, hooks, and the compiler's block functions the
# program never calls).
#   check_no_test_residue.sh PROGRAM...
set -euo pipefail
# Named as text nowhere in what the program loads: the switch's words, and
# the functions' names it counted calls by.
words='ENCODER_FAIL|ENCODER_PROBE|failure switch|calls |local-blocks|CloseHandle|CreateFileA|GetFileSize|GetFileType|ReadFile|SetEndOfFile|SetFilePointer|WriteFile|LocalAlloc|RegisterClassA'
# Symbols only tests reach.
symbols='RaiseException|SetLastError|UnregisterClassA|FailureDue|FailPlatformCall|FaultPlatformCall|ResetFailureSwitch|PlatformCallCount|LocalBlocksHeld|LiveTableSlots|WriteProbeReport|StartFailureSwitch|EnvironmentValue|ProcessEnvironment|StartHostThreadBlock|StartStandardHandles|PinModuleOf|LiveTableMapped|CallDescriptor|__wrap_.*|__real_.*|memcpy|memmove|memset|memcmp'
status=0
loaded=$(mktemp)
trap 'rm -f "$loaded"' EXIT
for program in "$@"; do
    objcopy -O binary "$program" "$loaded"
    if found=$(grep -aoE "$words" "$loaded" | sort | uniq -c); then
        echo "$program holds text of the tests:"
        echo "$found"
        status=1
    fi
    if found=$(nm --defined-only "$program" | awk '{print $NF}' | c++filt |
        sed 's/(.*//' | grep -xE "$symbols"); then
        echo "$program holds symbols only tests reach:"
        echo "$found"
        status=1
    fi
done
[ $status -eq 0 ] && echo "no test residue in: $*"
exit $status

#!/usr/bin/env bash
# Fails when a source includes a header it may not reach. Every include
# points down the layers, so each component can be read with only the ones
# below it:
# - the runtime's components, bottom first: support heap strings textfile
#   faults core; each reaches itself, the ones below it, and of the platform
#   only its Win32 declarations (platform/NAME.h);
# - platform/NAME.h reaches only the other Win32 declarations;
# - a host's layer (platform/linux, platform/windows) reaches the Win32
#   declarations and its own files, never the runtime. Inside the Linux
#   layer too every include points down: kernel/ (the kernel interface)
#   reaches only itself; internal/ (the shared machinery) reaches itself and
#   kernel/; the entries (kernel32/, user32/, ntdll/) and the process start
#   reach internal/ and kernel/, never one another's folder; testing/ (the
#   wrapper layer of the test programs) reaches all of them and the failure
#   switch's declarations (platform/testing/), which nothing else reaches;
# - tools/decode reaches the whole runtime and the Win32 declarations.
# And the platform names no program: the program's build gives it its name.
# Paths are compared whole: a header in a folder of the platform other than
# its top is the host's own business.
#   check_layers.sh SOURCE_ROOT
set -euo pipefail
cd "$1"
runtime=(support heap strings textfile faults core)
status=0

# check FOLDER REGEX...: the include targets (as whole-path regular
# expressions) the sources of FOLDER may name.
check() {
    local folder=$1
    shift
    while IFS=: read -r file _ header; do
        target=${header#*\"}
        target=${target%%\"*}
        ok=false
        for pattern in "$@"; do
            if [[ $target =~ ^${pattern}$ ]]; then
                ok=true
                break
            fi
        done
        if ! $ok; then
            echo "$file includes $target, which $folder/ may not reach"
            status=1
        fi
        if [ ! -f "$target" ]; then
            echo "$file includes $target, which is no file of the project"
            status=1
        fi
    done < <(find "$folder" -maxdepth "${depth:-1}" \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 grep -Hn '^#include "' || true)
}

win32='platform/[^/]+\.h'
for ((i = 0; i < ${#runtime[@]}; i++)); do
    allowed=("$win32")
    for layer in "${runtime[@]:0:i+1}"; do
        allowed+=("$layer/[^/]+\.h")
    done
    check "${runtime[i]}" "${allowed[@]}"
done
check platform "$win32"
linux=platform/linux
check $linux/kernel "$linux/kernel/[^/]+\.h"
check $linux/internal "$win32" "$linux/(internal|kernel)/[^/]+\.h"
for entries in kernel32 user32 ntdll; do
    check $linux/$entries "$win32" "$linux/(internal|kernel)/[^/]+\.h"
done
check $linux "$win32" "$linux/(internal|kernel)/[^/]+\.h"
check $linux/testing "$win32" "$linux/(internal|kernel|testing)/[^/]+\.h" 'platform/testing/[^/]+\.h'
depth=9 check platform/windows "$win32" 'platform/windows/.+\.h'
all=("$win32")
for layer in "${runtime[@]}"; do
    all+=("$layer/[^/]+\.h")
done
depth=9 check tools "${all[@]}" 'tools/decode/[^/]+\.h'
# The layer is told the program's name by the program's build; it names none.
if named=$(grep -rnE '"(encoder|decode)[^"]*"' platform --include='*.cpp' --include='*.h'); then
    echo "the platform names a program:"
    echo "$named"
    status=1
fi
[ $status -eq 0 ] && echo "every include points down: platform ${runtime[*]} tools"
exit $status

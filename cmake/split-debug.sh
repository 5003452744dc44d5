#!/bin/sh
# split-debug.sh OBJCOPY BINARY STRIPPED DEBUG-FOLDER: writes STRIPPED, the
# program without its debug information, symbols and the compilers' notes
# (.comment), and that information alone into DEBUG-FOLDER (emptied first), where debuggers and addr2line
# look for it:
#   - an ELF program keeps its build ID, and its information goes to
#     DEBUG-FOLDER/.build-id/NN/REST.debug, as under /usr/lib/debug;
#   - a PE program names NAME.debug in DEBUG-FOLDER by its checksum
#     (.gnu_debuglink), to be kept beside it.
set -eu
objcopy=$1 binary=$2 stripped=$3 folder=$4
rm -rf "$folder"
mkdir -p "$folder" "$(dirname "$stripped")"
id=$(readelf -n "$binary" 2>/dev/null | sed -n 's/^ *Build ID: *\([0-9a-f]*\)$/\1/p')
if [ -n "$id" ]; then
    rest=${id#??}
    mkdir -p "$folder/.build-id/${id%"$rest"}"
    debug=$folder/.build-id/${id%"$rest"}/$rest.debug
    "$objcopy" --only-keep-debug "$binary" "$debug"
    "$objcopy" --strip-all --remove-section=.comment "$binary" "$stripped.part"
else
    debug=$folder/$(basename "$stripped").debug
    "$objcopy" --only-keep-debug "$binary" "$debug"
    # From the folder of the debug file, so that the link holds its name alone.
    (cd "$folder" && "$objcopy" --strip-all --remove-section=.comment --add-gnu-debuglink="$(basename "$debug")" \
        "$binary" "$stripped.part")
fi
chmod 644 "$debug"
chmod 755 "$stripped.part"
mv "$stripped.part" "$stripped"

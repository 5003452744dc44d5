#!/usr/bin/env bash
# tools/locate-error with one argument reads the encoder of ENCODER_BUILD:
# a folder whose "encoder" is decode must name decode's entry.
#   check_locate_error.sh ROOT DECODE
set -euo pipefail
root=$1
decode=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$decode" "$work/encoder"
base=$(readelf -lW "$decode" | awk '$1 == "LOAD" && $0 ~ / R E / {print $3; exit}')
entry=$(nm "$decode" | awk '$3 == "DecodeMain" {print $1}')
offset=$(printf '%08x' $((0x$entry - base)))
named=$(ENCODER_BUILD=$work "$root/tools/locate-error" "$offset" | head -1)
if [ "$named" != DecodeMain ]; then
    echo "locate-error $offset with ENCODER_BUILD=$work named \"$named\", not DecodeMain"
    exit 1
fi

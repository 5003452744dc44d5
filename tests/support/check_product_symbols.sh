#!/usr/bin/env bash
# Fails when the product is not made of the project's own code alone: it
# must have no program interpreter (no dynamic loader, no shared library),
# and every symbol it defines must come from the project's own objects, so
# that nothing of a host C or C++ library, its start-up files, its unwinder
# or the compiler's library is in it.
#   check_product_symbols.sh PROGRAM OBJECT_OR_ARCHIVE...
set -euo pipefail
program=$1
shift

if readelf -lW "$program" | grep -q 'INTERP'; then
    echo "$program has a program interpreter: it is linked against shared libraries"
    exit 1
fi
undefined=$(nm -u "$program" | awk '{print $NF}' | sed '/^$/d')
if [ -n "$undefined" ]; then
    echo "$program leaves symbols undefined:"
    echo "$undefined"
    exit 1
fi
# Names the linker itself defines: segment and section bounds, the held
# code's (cmake/held_code.ld) and the code's start that the layer's linker
# scripts name.
linker='^(ImageCodeStart|_start|__bss_start|_edata|_end|edata|end|etext|_etext|__etext|__ehdr_start|__executable_start|_GLOBAL_OFFSET_TABLE_|__(preinit|init|fini)_array_(start|end)|__dso_handle|_DYNAMIC|__held_code_(start|end))$'
own=$(nm --defined-only "$@" 2>/dev/null | awk 'NF == 3 {print $3}' | sort -u)
present=$(nm --defined-only "$program" | awk 'NF == 3 {print $3}' | grep -Ev "$linker" | sort -u)
foreign=$(comm -23 <(echo "$present") <(echo "$own") | sed '/^$/d')
# Named, so that a message says plainly what came in.
known=$(echo "$present" | grep -E '^(__libc_start_main|malloc|free|_Znwj|_Znaj|_ZdlPv|_Unwind_.*|__gxx_personality_v0|__cxa_.*)$' || true)
if [ -n "$foreign$known" ]; then
    echo "$program holds symbols that are not the project's own:"
    { echo "$known"; echo "$foreign" | grep -v '^\.L' | head -30; } | sed '/^$/d' | c++filt
    echo "($(echo "$foreign" | sed '/^$/d' | wc -l) in all)"
    exit 1
fi
echo "$program: no interpreter, $(echo "$present" | wc -l) symbols, all the project's own"

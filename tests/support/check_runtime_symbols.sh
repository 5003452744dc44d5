#!/usr/bin/env bash
# Fails when the runtime refers to anything outside itself other than the
# platform's Win32 functions: no C or C++ library, no compiler helper that
# the project does not provide.
#   check_runtime_symbols.sh RUNTIME_ARCHIVE... -- PLATFORM_ARCHIVE [NAME...]
# NAMEs are allowed besides: the sanitizer build's heap calls its
# manual-poisoning interface.
set -euo pipefail
runtime=()
while [ "$1" != "--" ]; do runtime+=("$1"); shift; done
shift
platform=$1
shift
allowed=$(printf '%s\n' "$@")

defined=$(nm --defined-only -g "${runtime[@]}" 2>/dev/null | awk 'NF == 3 {print $3}' | sort -u)
needed=$(nm -u "${runtime[@]}" 2>/dev/null | awk '$1 == "U" {print $2}' | sort -u)
outside=$(comm -23 <(echo "$needed") <(echo "$defined"))
# The platform's offer: its C-linkage (Win32) functions and data.
offered=$({ nm --defined-only -g "$platform" | awk 'NF == 3 && $3 !~ /^_Z/ {print $3}'; echo "$allowed"; } | sort -u)
foreign=$(comm -23 <(echo "$outside") <(echo "$offered") | sed '/^$/d')
if [ -n "$foreign" ]; then
    echo "the runtime refers to symbols that are neither its own nor the platform's:"
    echo "$foreign" | c++filt
    exit 1
fi
count=$(echo "$outside" | sed '/^$/d' | wc -l)
echo "runtime uses $count platform symbols and nothing else"

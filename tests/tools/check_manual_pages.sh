#!/usr/bin/env bash
# The manual pages render with man(1) without a single warning, carry the
# release's date and have the sections a reader looks for.
#   check_manual_pages.sh PAGE...
set -euo pipefail
failed=0
for page in "$@"; do
    name=$(basename "$page")
    warnings=$(MANWIDTH=80 MANPAGER=cat man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$name: man --warnings says:"
        echo "$warnings"
        failed=1
    fi
    if ! grep -qE '^\.TH [A-Z]+ 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}" ' "$page"; then
        echo "$name: no date in .TH: $(grep '^\.TH' "$page")"
        failed=1
    fi
    text=$(MANWIDTH=80 MANPAGER=cat man -E UTF-8 -l "$page" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "OUTPUT FORMAT" EXAMPLES "SEE ALSO"; do
        if ! grep -qx "$section" <<<"$text"; then
            echo "$name: no section $section"
            failed=1
        fi
    done
done
[ "$failed" = 0 ] && echo "$# pages render without a warning"
exit "$failed"

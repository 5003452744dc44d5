#!/usr/bin/env bash
# Fails when a C++ source of the project does not follow its .clang-format.
#   check_format.sh SOURCE_ROOT
set -euo pipefail
cd "$1"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . \( -name '*.cpp' -o -name '*.h' \) -not -path './build*')
clang-format --dry-run --Werror $files
echo "$(echo "$files" | wc -w) sources follow .clang-format"

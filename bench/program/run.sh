#!/usr/bin/env bash
# Whole runs of the program, timed with hyperfine and counted with callgrind;
# writes what it measured into bench/RESULTS.md's program section.
#   bench/program/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
encoder=$build/encoder
for tool in hyperfine valgrind gcc; do
    command -v $tool >/dev/null || { echo "bench needs $tool (apt-get install hyperfine valgrind)" >&2; exit 1; }
done
[ -x "$encoder" ] || { echo "build the program first (./check or ./encode)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -m32 -O2 -static -o "$work/minimal" "$here/minimal_writer.c"
cd "$work"

hyperfine --warmup 20 --runs 300 --export-json typical.json -N \
    "$encoder out.txt hello world" "$work/minimal out.txt" >/dev/null 2>&1
mean() { python3 -c "import json,sys; r=json.load(open('typical.json'))['results'][$1]; print('%.1f' % (r['mean']*1e6))"; }
encoder_us=$(mean 0)
minimal_us=$(mean 1)

instructions() {
    valgrind --tool=callgrind --callgrind-out-file=cg.out "$@" >/dev/null 2>cg.log
    awk '/Collected/ {print $4}' cg.log
}
typical_ir=$(instructions "$encoder" out.txt hello world)
minimal_ir=$(instructions "$work/minimal" out.txt)

# The worst case: a command line of exactly 32767 characters, the program's
# path, the output name and one-letter words.
line_prefix=$(( ${#encoder} + 1 + 7 ))
words=$(( (32767 - line_prefix) / 2 ))
args=()
for ((i = 0; i < words; ++i)); do args+=(w); done
worst_ir=$(instructions "$encoder" out.txt "${args[@]}")
worst_bytes=$(stat -c %s out.txt)

results=$root/bench/RESULTS.md
section=$(cat <<TXT
## Whole runs of the program

Measured by \`bench/program/run.sh\` on $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m).

| run | mean time (hyperfine) | instructions (callgrind) |
|---|---|---|
| \`encoder out.txt hello world\` | ${encoder_us} µs | ${typical_ir} |
| minimal static C program writing the same 16 bytes | ${minimal_us} µs | ${minimal_ir} |
| worst case: 32767-character command line, ${words} one-letter words | | ${worst_ir} |

The worst case wrote a file of ${worst_bytes} bytes. Its budget is 400,000,000
instructions: argument access continues from where the previous word was
found instead of re-reading every earlier token, so joining stays linear in
the tokens read; what remains is the repeated concatenation, which copies the
growing text once per word.
TXT
)
python3 - "$results" "$section" <<'PY'
import re, sys
path, section = sys.argv[1], sys.argv[2]
try:
    text = open(path).read()
except FileNotFoundError:
    text = "# Benchmark results\n"
pattern = re.compile(r"## Whole runs of the program\n.*?(?=\n## |\Z)", re.S)
text = pattern.sub(section, text) if pattern.search(text) else text.rstrip("\n") + "\n\n" + section + "\n"
open(path, "w").write(text)
PY
echo "$section"

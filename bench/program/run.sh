#!/usr/bin/env bash
# Whole runs of the program beside a minimal static C program that writes the
# same 16 bytes, measured in one run: instructions (callgrind), system calls
# (strace, exit included), peak resident memory, stripped size and the paired
# median wall time; then the worst case, a command line of the longest length
# Windows takes made of one-letter words. Writes the figures into
# bench/RESULTS.md's program section.
#   bench/program/run.sh [BUILD_DIR] [BEFORE_PROGRAM]
# BEFORE_PROGRAM, when given, is measured too, as the "before" column (an
# encoder built from an earlier revision).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
before=${2:-}
[ -n "$before" ] && before=$(realpath "$before")
encoder=$build/encoder
for tool in valgrind strace gcc python3; do
    command -v $tool >/dev/null || { echo "bench needs $tool (apt-get install valgrind strace)" >&2; exit 1; }
done
[ -x "$encoder" ] || { echo "build the program first (./check or ./encode)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -m32 -O2 -static -o "$work/minimal" "$here/minimal_writer.c"
gcc -O2 -o "$work/paired_time" "$here/paired_time.c"
gcc -O2 -o "$work/peak_memory" "$here/peak_memory.c"
cd "$work"

# Each figure in a fresh folder, so out.txt is created anew; "replacing"
# counts the system calls when out.txt is already there.
instructions() {
    rm -f out.txt
    valgrind --tool=callgrind --callgrind-out-file=cg.out "$@" >/dev/null 2>cg.log
    awk '/Collected/ {print $4}' cg.log
}
system_calls() {
    strace -f -qq -o calls.txt "$@" >/dev/null 2>&1 || true
    grep -cvE '^[0-9]+ +(\+\+\+|---)' calls.txt
}
new_file_calls() { rm -f out.txt; system_calls "$@"; }
replacing_calls() { echo x > out.txt; system_calls "$@"; }
peak_kb() { rm -f out.txt; "$work/peak_memory" "$@"; }
stripped() { strip -o stripped.bin "$1"; stat -c %s stripped.bin; }

measure() { # program args...: instructions calls-new calls-replacing peak-kB size
    echo "$(instructions "$@") $(new_file_calls "$@") $(replacing_calls "$@") $(peak_kb "$@") $(stripped "$1")"
}
read -r e_ir e_new e_rep e_kb e_size <<<"$(measure "$encoder" out.txt hello world)"
read -r c_ir c_new c_rep c_kb c_size <<<"$(measure "$work/minimal" out.txt)"
read -r e_us c_us ratio <<<"$("$work/paired_time" 2000 100 "$encoder" out.txt hello world -- "$work/minimal" out.txt)"
if [ -n "$before" ]; then
    read -r b_ir b_new b_rep b_kb b_size <<<"$(measure "$before" out.txt hello world)"
    read -r b_us c2_us b_ratio <<<"$("$work/paired_time" 2000 100 "$before" out.txt hello world -- "$work/minimal" out.txt)"
fi

# The worst case: a command line of 32766 characters (Windows takes 32767
# with the terminating NUL): the program's path, the output name and
# one-letter words.
worst() { # program: instructions calls words bytes
    local program=$1 args=() i
    local words=$(( (32766 - ${#program} - 1 - 7) / 2 ))
    for ((i = 0; i < words; ++i)); do args+=(w); done
    local ir calls
    ir=$(instructions "$program" out.txt "${args[@]}")
    calls=$(new_file_calls "$program" out.txt "${args[@]}")
    echo "$ir $calls $words $(stat -c %s out.txt)"
}
read -r w_ir w_calls w_words w_bytes <<<"$(worst "$encoder")"
if [ -n "$before" ]; then
    read -r wb_ir wb_calls _ _ <<<"$(worst "$before")"
fi

results=$root/bench/RESULTS.md
col() { [ -n "$before" ] && echo " $1 |" || true; }
head_before=$([ -n "$before" ] && echo " before |" || true)
rule_before=$([ -n "$before" ] && echo "---|" || true)
section=$(cat <<TXT
## Whole runs of the program

Measured by \`bench/program/run.sh\` on $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m).
The C program is \`minimal_writer.c\`, linked static against the host's C
library. Instructions: callgrind, whole process. System calls: strace,
every call from execve to exit_group, with out.txt new and with out.txt
already there. Peak memory: VmHWM as the process exits (\`peak_memory.c\`). Wall time:
\`paired_time.c\`, 2000 runs of each in turn after 100 pairs of warm-up;
the median of each and the median of the per-pair ratios.

| typical run: \`encoder out.txt hello world\` |${head_before} encoder | C program | budget |
|---|${rule_before}---|---|---|
| instructions |$(col "$b_ir") ${e_ir} | ${c_ir} | 15,000 |
| system calls, out.txt new |$(col "$b_new") ${e_new} | ${c_new} | 20 |
| system calls, out.txt replaced |$(col "$b_rep") ${e_rep} | ${c_rep} | |
| peak resident memory |$(col "${b_kb} kB") ${e_kb} kB | ${c_kb} kB | 128 kB |
| stripped binary |$(col "$b_size") ${e_size} | ${c_size} | 65,536 |
| median wall time |$(col "${b_us} µs") ${e_us} µs | ${c_us} µs | |
| paired median ratio to the C program |$(col "$b_ratio") ${ratio} | 1 | 0.85 |

| worst case: 32766-character command line, ${w_words} one-letter words |${head_before} encoder | budget |
|---|${rule_before}---|---|
| instructions |$(col "$wb_ir") ${w_ir} | 248,000,000 |
| system calls |$(col "$wb_calls") ${w_calls} | 100 |

The worst case wrote a file of ${w_bytes} bytes. Its line is 32766
characters: Windows takes at most 32767 including the terminating NUL, so a
line of 32767 characters no longer starts.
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
text = pattern.sub(lambda m: section, text) if pattern.search(text) else text.rstrip("\n") + "\n\n" + section + "\n"
open(path, "w").write(text)
PY
echo "$section"

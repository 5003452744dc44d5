#!/usr/bin/env bash
# Whole runs of the program, measured side by side in one run with the
# programs they are judged against, all built here:
# - floor.c as the job's floor: a static program with no library that opens
#   the file, writes the 16 bytes, closes and exits; and the same built to
#   do nothing but exit;
# - minimal_writer.c, the same 16 bytes through a static C library;
# - c_encoder.c, the encoder's whole job in static C, for the worst case and
#   the scaling table.
# Figures: instructions (callgrind, whole process), system calls (strace,
# execve to exit_group), peak resident memory, stripped size, and paired
# wall time (paired_time.c). Prints three Markdown sections (typical run,
# worst case, scaling) to standard output, each opened by a line
# "<!-- bench: NAME -->".
#   bench/program/run.sh BUILD_DIR [--quick]
# --quick: a few paired runs only, for a check that everything still runs.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
quick=false
[ "${2:-}" = --quick ] && quick=true
encoder=$build/encoder
for tool in valgrind strace gcc; do
    command -v $tool >/dev/null || { echo "bench needs $tool (apt-get install valgrind strace)" >&2; exit 1; }
done
[ -x "$encoder" ] || { echo "build the program first (./check or ./encode)" >&2; exit 1; }

# Paired runs and warm-up pairs: for the typical run, the worst case, and
# each row of the scaling table.
if $quick; then
    typical_runs=(20 2) worst_runs=(5 1) row_runs=(5 1)
else
    typical_runs=(2000 100) worst_runs=(300 20) row_runs=(400 20)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bare=(-m32 -O2 -static -nostdlib -ffreestanding -fno-pic -fno-stack-protector)
gcc "${bare[@]}" -o "$work/floor_writer" "$here/floor.c"
gcc "${bare[@]}" -DEXIT_ONLY -o "$work/floor_exit" "$here/floor.c"
gcc "${bare[@]}" -DTRAP_ENTRY -o "$work/floor_trap" "$here/floor.c"
gcc -m32 -O2 -static -o "$work/minimal" "$here/minimal_writer.c"
gcc -m32 -O2 -static -o "$work/c_encoder" "$here/c_encoder.c"
gcc -O2 -o "$work/paired_time" "$here/paired_time.c"
gcc -O2 -o "$work/peak_memory" "$here/peak_memory.c"
# Run from the work folder: the encoder reads its own path as part of its
# command line, so its figures do not depend on where the clone lies.
cp "$encoder" "$work/encoder"
encoder=$work/encoder
cd "$work"

# Each figure with out.txt created anew; "replacing" counts the system calls
# when out.txt is already there.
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
replacing_calls() { echo x >out.txt; system_calls "$@"; }
peak_kb() { rm -f out.txt; "$work/peak_memory" "$@"; }
stripped() { strip -o stripped.bin "$1"; stat -c %s stripped.bin; }
paired() { # RUNS WARMUP A-ARGS... -- B-ARGS...: medians, ratio, quartiles
    "$work/paired_time" "$@"
}
measure() { # program args...: instructions calls-new calls-replacing peak-kB size
    echo "$(instructions "$@") $(new_file_calls "$@") $(replacing_calls "$@") $(peak_kb "$@") $(stripped "$1")"
}
# Thousands separated by commas, as the budgets are written.
n() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

typical=(out.txt hello world)
read -r e_ir e_new e_rep e_kb e_size <<<"$(measure "$encoder" "${typical[@]}")"
read -r f_ir f_new f_rep f_kb f_size <<<"$(measure "$work/floor_writer" out.txt)"
read -r x_ir x_new _ x_kb x_size <<<"$(measure "$work/floor_exit")"
read -r c_ir c_new c_rep c_kb c_size <<<"$(measure "$work/minimal" out.txt)"
read -r e_us f_us f_ratio f_q1 f_q3 <<<"$(paired "${typical_runs[@]}" "$encoder" "${typical[@]}" -- "$work/floor_writer" out.txt)"
read -r e2_us x_us x_ratio x_q1 x_q3 <<<"$(paired "${typical_runs[@]}" "$encoder" "${typical[@]}" -- "$work/floor_exit")"
read -r e3_us c_us c_ratio c_q1 c_q3 <<<"$(paired "${typical_runs[@]}" "$encoder" "${typical[@]}" -- "$work/minimal" out.txt)"
# What the kernel's entry costs: the floor's five calls through int $0x80
# against the same through the fast entry.
read -r t_us t2_us t_ratio t_q1 t_q3 <<<"$(paired "${typical_runs[@]}" "$work/floor_trap" out.txt -- "$work/floor_writer" out.txt)"
per_call=$(awk -v a="$t_us" -v b="$t2_us" 'BEGIN {printf "%.2f", (a - b) / 5}')

# A command line of the encoder's path, the output name and words.
words() { # COUNT WORD: the word COUNT times
    local i
    for ((i = 0; i < $1; ++i)); do printf '%s\n' "$2"; done
}
# The worst case: a command line of 32766 characters (Windows takes 32767
# with the terminating NUL) of one-letter words.
worst_count=$(((32766 - ${#encoder} - 1 - 7) / 2))
mapfile -t worst < <(words "$worst_count" w)
w_ir=$(instructions "$encoder" out.txt "${worst[@]}")
w_calls=$(new_file_calls "$encoder" out.txt "${worst[@]}")
w_bytes=$(stat -c %s out.txt)
mv out.txt encoder.txt
wc_ir=$(instructions "$work/c_encoder" out.txt "${worst[@]}")
wc_calls=$(new_file_calls "$work/c_encoder" out.txt "${worst[@]}")
cmp -s out.txt encoder.txt || { echo "bench: the C program's file differs from the encoder's" >&2; exit 1; }
read -r w_us wc_us w_ratio w_q1 w_q3 <<<"$(paired "${worst_runs[@]}" "$encoder" out.txt "${worst[@]}" -- "$work/c_encoder" out.txt "${worst[@]}")"

# The scaling table: one row of instructions and paired wall time for each
# command line, the encoder beside the C program.
row() { # LABEL ARGS...
    local label=$1
    shift
    local ir cir us cus ratio q1 q3
    ir=$(instructions "$encoder" out.txt "$@")
    cir=$(instructions "$work/c_encoder" out.txt "$@")
    read -r us cus ratio q1 q3 <<<"$(paired "${row_runs[@]}" "$encoder" out.txt "$@" -- "$work/c_encoder" out.txt "$@")"
    echo "| $label | $(n "$ir") | $(n "$cir") | $(awk -v a="$ir" -v b="$cir" 'BEGIN {printf "%.2f", a / b}') | $us µs | $cus µs | $ratio ($q1–$q3) |"
}
scaling_rows=()
for count in 1 10 100 1000 4000 16000; do
    mapfile -t list < <(words "$count" w)
    scaling_rows+=("$(row "$(n "$count") one-letter words" "${list[@]}")")
done
for length in 10 100 1000 10000 32000; do
    scaling_rows+=("$(row "one word of $(n "$length") characters" "$(head -c "$length" /dev/zero | tr '\0' w)")")
done

cat <<TXT
<!-- bench: typical -->
Measured by \`bench/run\` on $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m),
$(uname -r). The floor is \`floor.c\`: static, no library, system calls through
the kernel's fast entry; it opens out.txt, writes the 16 bytes, closes and
exits, and built with \`-DEXIT_ONLY\` it only exits. The C program is
\`minimal_writer.c\`, the same 16 bytes through the static C library.
Instructions: callgrind, whole process. System calls: strace, every call
from execve to exit_group. Peak memory: VmHWM as the process exits
(\`peak_memory.c\`). Wall time: \`paired_time.c\`, ${typical_runs[0]} runs of each
in turn after ${typical_runs[1]} pairs of warm-up: the medians and the median
of the per-pair ratios (its quartiles in brackets).

| typical run: \`encoder out.txt hello world\` | encoder | floor | exit only | C program | budget |
|---|---|---|---|---|---|
| paired median wall-time ratio to the floor | ${f_ratio} (${f_q1}–${f_q3}) | 1 | | | 1.10 |
| paired median wall-time ratio to the exit-only program | ${x_ratio} (${x_q1}–${x_q3}) | | 1 | | |
| paired median wall-time ratio to the C program | ${c_ratio} (${c_q1}–${c_q3}) | | | 1 | |
| median wall time (pairs with the floor, the exit-only program, the C program) | ${e_us}, ${e2_us}, ${e3_us} µs | ${f_us} µs | ${x_us} µs | ${c_us} µs | |
| the floor through \`int \$0x80\` (\`-DTRAP_ENTRY\`): paired median ratio to the floor | | ${t_ratio} (${t_q1}–${t_q3}); ${t_us} against ${t2_us} µs, ${per_call} µs a call more | | | |
| system calls, out.txt new | ${e_new} | ${f_new} | ${x_new} | ${c_new} | 16 |
| system calls, out.txt replaced | ${e_rep} | ${f_rep} | | ${c_rep} | 19 |
| instructions | $(n "$e_ir") | $(n "$f_ir") | $(n "$x_ir") | $(n "$c_ir") | 15,000 |
| peak resident memory | ${e_kb} kB | ${f_kb} kB | ${x_kb} kB | ${c_kb} kB | 128 kB |
| stripped size | $(n "$e_size") | $(n "$f_size") | $(n "$x_size") | $(n "$c_size") | 65,536 |
<!-- bench: worst -->
The C program here is \`c_encoder.c\`: the encoder's whole job (join,
scramble, write the two lines) in static C; it writes the same file.
Paired wall time: ${worst_runs[0]} runs of each in turn after ${worst_runs[1]} pairs of warm-up.

| worst case: 32,766-character command line, $(n "$worst_count") one-letter words | encoder | C program | budget |
|---|---|---|---|
| paired median wall-time ratio to the C program | ${w_ratio} (${w_q1}–${w_q3}) | 1 | 2.5 |
| median wall time | ${w_us} µs | ${wc_us} µs | |
| instructions | $(n "$w_ir") | $(n "$wc_ir") | 100,000,000 |
| system calls | ${w_calls} | ${wc_calls} | |
| file written | $(n "$w_bytes") bytes | the same | |
<!-- bench: scaling -->
Each row: \`encoder out.txt\` and the words, beside \`c_encoder.c\` given the
same; ${row_runs[0]} paired runs after ${row_runs[1]} pairs of warm-up.

| command line after out.txt | encoder instructions | C program instructions | ratio | encoder median wall | C program median wall | paired wall ratio (quartiles) |
|---|---|---|---|---|---|---|
$(printf '%s\n' "${scaling_rows[@]}")
TXT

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
# wall time (paired_time.c, pinned to one core with taskset): every wall
# ratio comes from three series of paired runs, each series of every
# comparison run before the next series of any, so that the series are
# apart in time; a ratio is given as the range of the three series' median
# ratios, and the typical run and the worst case are timed with out.txt
# created anew before each run and with it replaced. Prints three Markdown
# sections (typical run, worst case, scaling) to standard output, each
# opened by a line "<!-- bench: NAME -->".
#   bench/program/run.sh BUILD_DIR [--quick]
# --quick: one short series only, for a check that everything still runs.
# ENCODER_BENCH_CPU: the core the timings are pinned to (bench/run picks it;
# 0 when run alone). ENCODER_BENCH_DIR: where the programs write out.txt
# (a tmpfs by default, see below).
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

# Paired runs and warm-up pairs for each series: for the typical run, the
# worst case, and each row of the scaling table.
if $quick; then
    series=1 typical_runs=(20 2) worst_runs=(5 1) row_runs=(5 1) memory_runs=1
else
    series=3 typical_runs=(1000 50) worst_runs=(200 10) row_runs=(200 10) memory_runs=5
fi
cpu=${ENCODER_BENCH_CPU:-0}

# The work folder, where every program writes its out.txt: on tmpfs where
# there is one, so that replacing the file waits for no disk (ext4 writes a
# replaced file's data out as it is closed, which on a shared machine takes
# milliseconds that vary with everyone's writes); ENCODER_BENCH_DIR chooses
# another place.
bench_dir=${ENCODER_BENCH_DIR:-}
[ -z "$bench_dir" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && bench_dir=/dev/shm
work=$(mktemp -d "${bench_dir:-${TMPDIR:-/tmp}}/eb.XXXXXXX")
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
mkdir series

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
# The least and the most of memory_runs runs: "KB-LOW KB-HIGH FAULTS-LOW
# FAULTS-HIGH", peak resident memory and page faults after exec.
memory_faults() {
    local i
    for ((i = 0; i < memory_runs; ++i)); do
        rm -f out.txt
        "$work/peak_memory" "$@"
    done >memory.txt
    echo "$(cut -d' ' -f1 memory.txt | sort -n | sed -n '1p;$p' | paste -sd' ')" \
        "$(cut -d' ' -f2 memory.txt | sort -n | sed -n '1p;$p' | paste -sd' ')"
}
stripped() { strip -o stripped.bin "$1"; stat -c %s stripped.bin; }
measure() { # program args...: instructions calls-new calls-replacing kB-low kB-high faults-low faults-high size
    echo "$(instructions "$@") $(new_file_calls "$@") $(replacing_calls "$@") $(memory_faults "$@") $(stripped "$1")"
}
# Thousands separated by commas, as the budgets are written.
n() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
# LOW HIGH as one figure when they agree, else as a range.
low_high() { [ "$1" = "$2" ] && echo "$1" || echo "$1–$2"; }

# Paired series. pair NAME MODE RUNS WARMUP A-ARGS... -- B-ARGS... runs one
# series of the comparison NAME and adds its line (A's median µs, B's, the
# median ratio, its quartiles) to series/NAME; MODE is "new" (out.txt removed
# before each run) or "replaced". Every comparison is listed once in a table
# of jobs and the whole table is run once per series.
pair() {
    local name=$1 mode=$2 fresh=()
    shift 2
    [ "$mode" = new ] && fresh=(--new out.txt)
    [ "$mode" = replaced ] && echo x >out.txt
    taskset -c "$cpu" "$work/paired_time" "${fresh[@]}" "$@" >>"series/$name"
}
# The range of the series' median ratios, each series in brackets.
ratio_range() {
    awk '{r[NR] = $3} END {
        lo = r[1]; hi = r[1]; list = r[1]
        for (i = 2; i <= NR; ++i) { if (r[i] < lo) lo = r[i]; if (r[i] > hi) hi = r[i]; list = list ", " r[i] }
        if (NR == 1) printf "%s", lo; else printf "%s–%s (%s)", lo, hi, list
    }' "series/$1"
}
# The largest of the series' median ratios.
ratio_high() { awk '{if (NR == 1 || $3 > hi) hi = $3} END {print hi}' "series/$1"; }
# A budget's line: WHAT, the figure, BUDGET, the row it comes from; met when
# the figure (for a ratio, the largest series') is at most the budget.
budget() {
    local verdict
    verdict=$(awk -v f="${2//,/}" -v b="${3//,/}" 'BEGIN {print (f + 0 <= b + 0) ? "met" : "**not met**"}')
    echo "| $1 | $2 | $3 | $4 | $verdict |"
}
# The median over the series of column C's medians (1: A, 2: B).
median_us() {
    awk -v c="$2" '{print $c}' "series/$1" | sort -n | awk '{v[NR] = $1} END {printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
# The range over the series of what the trap entry adds to each of the
# floor's five calls: (A - B) / 5.
per_call_range() {
    awk '{d = ($1 - $2) / 5; if (NR == 1 || d < lo) lo = d; if (NR == 1 || d > hi) hi = d} END {if (NR == 1) printf "%.2f", lo; else printf "%.2f–%.2f", lo, hi}' "series/$1"
}

typical=(out.txt hello world)
read -r e_ir e_new e_rep e_kb e_kb2 e_pf e_pf2 e_size <<<"$(measure "$encoder" "${typical[@]}")"
read -r f_ir f_new f_rep f_kb f_kb2 f_pf f_pf2 f_size <<<"$(measure "$work/floor_writer" out.txt)"
read -r x_ir x_new _ x_kb x_kb2 x_pf x_pf2 x_size <<<"$(measure "$work/floor_exit")"
read -r c_ir c_new c_rep c_kb c_kb2 c_pf c_pf2 c_size <<<"$(measure "$work/minimal" out.txt)"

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

# The scaling table's command lines, one file of arguments each.
scaling_labels=()
for count in 1 10 100 1000 4000 16000; do
    words "$count" w >"row${#scaling_labels[@]}.args"
    scaling_labels+=("$(n "$count") one-letter words")
done
for length in 10 100 1000 10000 32000; do
    head -c "$length" /dev/zero | tr '\0' w >"row${#scaling_labels[@]}.args"
    echo >>"row${#scaling_labels[@]}.args"
    scaling_labels+=("one word of $(n "$length") characters")
done
row_ir=() row_cir=()
for ((r = 0; r < ${#scaling_labels[@]}; ++r)); do
    mapfile -t list <"row$r.args"
    row_ir+=("$(instructions "$encoder" out.txt "${list[@]}")")
    row_cir+=("$(instructions "$work/c_encoder" out.txt "${list[@]}")")
done

for ((s = 0; s < series; ++s)); do
    for mode in new replaced; do
        pair "floor-$mode" $mode "${typical_runs[@]}" "$encoder" "${typical[@]}" -- "$work/floor_writer" out.txt
        pair "exit-$mode" $mode "${typical_runs[@]}" "$encoder" "${typical[@]}" -- "$work/floor_exit"
        pair "c-$mode" $mode "${typical_runs[@]}" "$encoder" "${typical[@]}" -- "$work/minimal" out.txt
        pair "worst-$mode" $mode "${worst_runs[@]}" "$encoder" out.txt "${worst[@]}" -- "$work/c_encoder" out.txt "${worst[@]}"
    done
    # What the kernel's entry costs: the floor's five calls through int $0x80
    # against the same through the fast entry.
    pair trap replaced "${typical_runs[@]}" "$work/floor_trap" out.txt -- "$work/floor_writer" out.txt
    for ((r = 0; r < ${#scaling_labels[@]}; ++r)); do
        mapfile -t list <"row$r.args"
        pair "row$r" replaced "${row_runs[@]}" "$encoder" out.txt "${list[@]}" -- "$work/c_encoder" out.txt "${list[@]}"
    done
done

scaling_rows=()
for ((r = 0; r < ${#scaling_labels[@]}; ++r)); do
    ir=${row_ir[r]} cir=${row_cir[r]}
    scaling_rows+=("| ${scaling_labels[r]} | $(n "$ir") | $(n "$cir") | $(awk -v a="$ir" -v b="$cir" 'BEGIN {printf "%.2f", a / b}') | $(median_us "row$r" 1) µs | $(median_us "row$r" 2) µs | $(ratio_range "row$r") |")
done

cat <<TXT
<!-- bench: typical -->
Measured by \`bench/run\` on $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m),
$(uname -r), pinned to core $cpu, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end,
out.txt on $(stat -f -c %T "$work"). The floor is \`floor.c\`:
static, no library, system calls through the kernel's fast entry; it opens
out.txt, writes the 16 bytes, closes and exits, and built with
\`-DEXIT_ONLY\` it only exits. The C program is \`minimal_writer.c\`, the
same 16 bytes through the static C library. Instructions: callgrind, whole
process. System calls: strace, every call from execve to exit_group. Peak
memory: VmHWM as the process exits, and page faults (minor and major) from
the stop after exec to the exit (\`peak_memory.c\`), the least and the most
of ${memory_runs} runs. Wall time: \`paired_time.c\` pinned to one core, ${series}
series of ${typical_runs[0]} runs of each program in turn after ${typical_runs[1]} pairs of warm-up;
a ratio is the range of the series' median per-pair ratios, each series'
in brackets, in the order they ran. "out.txt new": the file is removed
before each run; "replaced": each run replaces the one the run before wrote.

| typical run: \`encoder out.txt hello world\` | encoder | floor | exit only | C program | budget |
|---|---|---|---|---|---|
| wall-time ratio to the floor, out.txt new | $(ratio_range floor-new) | 1 | | | 1.10 |
| wall-time ratio to the floor, out.txt replaced | $(ratio_range floor-replaced) | 1 | | | 1.10 |
| wall-time ratio to the exit-only program, out.txt new | $(ratio_range exit-new) | | 1 | | |
| wall-time ratio to the exit-only program, out.txt replaced | $(ratio_range exit-replaced) | | 1 | | |
| wall-time ratio to the C program, out.txt new | $(ratio_range c-new) | | | 1 | |
| wall-time ratio to the C program, out.txt replaced | $(ratio_range c-replaced) | | | 1 | |
| median wall time, out.txt new (paired with the floor, the exit-only program, the C program) | $(median_us floor-new 1), $(median_us exit-new 1), $(median_us c-new 1) µs | $(median_us floor-new 2) µs | $(median_us exit-new 2) µs | $(median_us c-new 2) µs | |
| median wall time, out.txt replaced (the same pairs) | $(median_us floor-replaced 1), $(median_us exit-replaced 1), $(median_us c-replaced 1) µs | $(median_us floor-replaced 2) µs | $(median_us exit-replaced 2) µs | $(median_us c-replaced 2) µs | |
| the floor through \`int \$0x80\` (\`-DTRAP_ENTRY\`): wall-time ratio to the floor, out.txt replaced | | $(ratio_range trap); $(median_us trap 1) against $(median_us trap 2) µs, $(per_call_range trap) µs a call more | | | |
| system calls, out.txt new | ${e_new} | ${f_new} | ${x_new} | ${c_new} | 16 |
| system calls, out.txt replaced | ${e_rep} | ${f_rep} | | ${c_rep} | 19 |
| instructions | $(n "$e_ir") | $(n "$f_ir") | $(n "$x_ir") | $(n "$c_ir") | 15,000 |
| peak resident memory | $(low_high "$e_kb" "$e_kb2") kB | $(low_high "$f_kb" "$f_kb2") kB | $(low_high "$x_kb" "$x_kb2") kB | $(low_high "$c_kb" "$c_kb2") kB | 128 kB |
| page faults after exec, out.txt new | $(low_high "$e_pf" "$e_pf2") | $(low_high "$f_pf" "$f_pf2") | $(low_high "$x_pf" "$x_pf2") | $(low_high "$c_pf" "$c_pf2") | |
| stripped size | $(n "$e_size") | $(n "$f_size") | $(n "$x_size") | $(n "$c_size") | 65,536 |
<!-- bench: worst -->
The C program here is \`c_encoder.c\`: the encoder's whole job (join,
scramble, write the two lines) in static C; it writes the same file.
Wall time: ${series} series of ${worst_runs[0]} paired runs after ${worst_runs[1]} pairs of warm-up, in each mode.

| worst case: 32,766-character command line, $(n "$worst_count") one-letter words | encoder | C program | budget |
|---|---|---|---|
| wall-time ratio to the C program, out.txt new | $(ratio_range worst-new) | 1 | 2.5 |
| wall-time ratio to the C program, out.txt replaced | $(ratio_range worst-replaced) | 1 | 2.5 |
| median wall time, out.txt new | $(median_us worst-new 1) µs | $(median_us worst-new 2) µs | |
| median wall time, out.txt replaced | $(median_us worst-replaced 1) µs | $(median_us worst-replaced 2) µs | |
| instructions | $(n "$w_ir") | $(n "$wc_ir") | 100,000,000 |
| system calls, out.txt new | ${w_calls} | ${wc_calls} | |
| file written | $(n "$w_bytes") bytes | the same | |
<!-- bench: scaling -->
Each row: \`encoder out.txt\` and the words, beside \`c_encoder.c\` given the
same, out.txt replaced; ${series} series of ${row_runs[0]} paired runs after ${row_runs[1]} pairs of warm-up.

| command line after out.txt | encoder instructions | C program instructions | ratio | encoder median wall | C program median wall | wall-time ratio (each series) |
|---|---|---|---|---|---|---|
$(printf '%s\n' "${scaling_rows[@]}")
TXT
# The budgets judged, after a full run only: --quick judges nothing.
$quick && exit 0
cat <<TXT
<!-- bench: budgets -->
Each budget against its figure in the tables below, as measured by the same
run; a wall ratio is judged by its largest series.

| budget | figure | at most | row it comes from | |
|---|---|---|---|---|
$(budget "typical run against the floor, out.txt new" "$(ratio_high floor-new)" 1.10 "typical: wall-time ratio to the floor, out.txt new")
$(budget "typical run against the floor, out.txt replaced" "$(ratio_high floor-replaced)" 1.10 "typical: wall-time ratio to the floor, out.txt replaced")
$(budget "typical run's system calls, out.txt new" "$e_new" 16 "typical: system calls, out.txt new")
$(budget "typical run's system calls, out.txt replaced" "$e_rep" 19 "typical: system calls, out.txt replaced")
$(budget "typical run's instructions" "$(n "$e_ir")" 15,000 "typical: instructions")
$(budget "typical run's peak resident memory, kB" "$e_kb2" 128 "typical: peak resident memory")
$(budget "stripped size, bytes" "$(n "$e_size")" 65,536 "typical: stripped size")
$(budget "worst case against the C program, out.txt new" "$(ratio_high worst-new)" 2.5 "worst: wall-time ratio to the C program, out.txt new")
$(budget "worst case against the C program, out.txt replaced" "$(ratio_high worst-replaced)" 2.5 "worst: wall-time ratio to the C program, out.txt replaced")
$(budget "worst case's instructions" "$(n "$w_ir")" 100,000,000 "worst: instructions")
TXT

#!/usr/bin/env python3
"""The heap benchmark's JSON output, one file per series, as Markdown
tables: for each workload the median time of the block heap and of malloc
(the median over the series of each series' median over its repetitions),
the ratio of the medians (heap / malloc) in each series and their range,
and the smallest and the largest ratio of one repetition's heap time to the
same repetition's malloc time over all series; then what the churn
workloads' ring looks like, counted by following the design's walk beside
the heap; then the memory the two hold for the live-blocks workload.
    table.py SERIES.json..."""
import json
import statistics
import sys

WORKLOADS = [
    ("StringsLifo", "counted strings, 1000 blocks of 9..300 bytes, LIFO release"),
    ("StringsRandomOrder", "counted strings, 1000 blocks of 9..300 bytes, random release"),
    ("Join", "the join: 300 words concatenated one by one"),
    ("ResizeAlone", "resize one block up to 16 KiB and down, 48 bytes a step"),
    ("ResizeInterleaved", "resize two blocks in turn, same steps"),
    ("LiveBlocksInOrder", "10,000 live blocks of 16..64 bytes, released in the order made"),
    ("LiveBlocksScattered", "10,000 live blocks of 16..64 bytes, released scattered"),
    ("Churn", "churn, 100 live blocks of 16..512 bytes", "/100"),
    ("Churn", "churn, 1,000 live blocks of 16..512 bytes", "/1000"),
    ("Churn", "churn, 5,000 live blocks of 16..512 bytes", "/5000"),
]
# The budget: at most malloc's time, for every workload but the largest
# churn (whose walk the ring bounds, see the counts).
UNBUDGETED = {"Churn/5000"}


def load(path):
    """run name -> {repetition: real time}, and run name -> counters."""
    times, counters = {}, {}
    for run in json.load(open(path))["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        times.setdefault(run["run_name"], {})[run.get("repetition_index", 0)] = run["real_time"]
        counters[run["run_name"]] = run
    return times, counters


def span(values, digits=2):
    low, high = min(values), max(values)
    if len(values) == 1:
        return f"{low:.{digits}f}"
    each = ", ".join(f"{v:.{digits}f}" for v in values)
    return f"{low:.{digits}f}–{high:.{digits}f} ({each})"


def main():
    series = [load(path) for path in sys.argv[1:]]
    count = max(len(t) for t in series[0][0].values())
    print(f"{len(series)} series of {count} repetitions, each series run in random interleaved"
          " order on one pinned core. Heap and malloc: the median over the series of each series'"
          " median. Ratio = heap time / malloc time (below 1: the heap is faster), one per series"
          " in the order they ran; spread = the smallest and the largest ratio of one"
          " repetition's pair, over every series.")
    print()
    print("| workload | heap | malloc | ratio (each series) | spread |")
    print("|---|---|---|---|---|")
    over = []  # workloads whose largest series is above the budget
    for name, label, *argument in WORKLOADS:
        suffix = argument[0] if argument else ""
        ratios, heaps, hosts, pairs = [], [], [], []
        for times, _ in series:
            heap = times[f"{name}<OwnHeap>{suffix}"]
            host = times[f"{name}<Malloc>{suffix}"]
            h, m = statistics.median(heap.values()), statistics.median(host.values())
            heaps.append(h)
            hosts.append(m)
            ratios.append(h / m)
            pairs += [heap[i] / host[i] for i in heap if i in host]
        if name + suffix not in UNBUDGETED and max(ratios) > 1.0:
            over.append(f"{label} (largest series {max(ratios):.2f})")
        print(f"| {label} | {statistics.median(heaps) / 1000:.1f} µs |"
              f" {statistics.median(hosts) / 1000:.1f} µs | {span(ratios)} |"
              f" {min(pairs):.2f}–{max(pairs):.2f} |")
    print()
    print("The churn workloads' ring, counted over the 16 passes each runs before its timing, by"
          " a walk of the ring as next fit makes it, kept beside the heap in the benchmark, which"
          " checks before each allocation that the heap takes the block the walk finds:")
    print()
    print("| churn | ring members visited per allocation | longest walk | free blocks on the ring"
          " after | regions made | regions held after |")
    print("|---|---|---|---|---|---|")
    counters = series[0][1]
    for live in ("100", "1000", "5000"):
        c = counters[f"Churn<OwnHeap>/{live}"]
        print(f"| {int(live):,} live blocks | {c['visited_per_allocation']:.2f} |"
              f" {c['longest_walk']:,.0f} | {c['free_blocks']:,.0f} | {c['regions_made']:,.0f} |"
              f" {c['regions_held']:,.0f} |")
    print()
    own = counters["LiveBlocksInOrder<OwnHeap>"]
    host = counters["LiveBlocksInOrder<Malloc>"]
    asked, held, chunks = own["asked_bytes"], own["held_bytes"], host["held_bytes"]
    print(f"Memory for the 10,000 live blocks ({asked:,.0f} bytes asked): the heap takes"
          f" {held:,.0f} bytes of regions from the system, malloc holds {chunks:,.0f} bytes"
          f" of chunks ({(held - chunks) / chunks:+.0%}).")
    print()
    judged = len(WORKLOADS) - len(UNBUDGETED)
    print(f"Budget: at most malloc's time in every series, for every workload but churn at 5,000"
          f" live blocks, which the ring bounds: met by {judged - len(over)} of {judged}"
          + (f"; not met: {'; '.join(over)}." if over else "."))


main()

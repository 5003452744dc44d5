#!/usr/bin/env python3
"""The heap benchmark's JSON output as a Markdown table: for each workload
the median time of the block heap and of malloc over the repetitions, the
ratio of the medians (heap / malloc) and its spread, the smallest and the
largest ratio of one repetition's heap time to the same repetition's malloc
time; then the memory the two hold for the live-blocks workload.
    table.py RESULTS.json"""
import json
import statistics
import sys

WORKLOADS = [
    ("StringsLifo", "counted strings, 1000 blocks of 9..300 bytes, LIFO release"),
    ("StringsRandomOrder", "counted strings, 1000 blocks of 9..300 bytes, random release"),
    ("Join", "the join: 300 words concatenated one by one"),
    ("ResizeAlone", "resize one block up to 16 KiB and down, 48 bytes a step"),
    ("ResizeInterleaved", "resize two blocks in turn, same steps"),
    ("LiveBlocks", "10,000 live blocks of 16..64 bytes, made and released"),
]


def main():
    runs = json.load(open(sys.argv[1]))["benchmarks"]
    times = {}
    counters = {}
    for run in runs:
        if run.get("run_type") != "iteration":
            continue
        times.setdefault(run["run_name"], {})[run.get("repetition_index", 0)] = run["real_time"]
        counters[run["run_name"]] = run
    count = max(len(t) for t in times.values())
    print(f"Medians of {count} repetitions, run in random interleaved order on one pinned core.")
    print("Ratio = heap time / malloc time (below 1: the heap is faster); spread = the")
    print("smallest and the largest ratio of one repetition's pair.")
    print()
    print("| workload | heap | malloc | ratio | spread |")
    print("|---|---|---|---|---|")
    worst = 0.0
    for name, label in WORKLOADS:
        heap = times[f"{name}<OwnHeap>"]
        host = times[f"{name}<Malloc>"]
        h = statistics.median(heap.values())
        m = statistics.median(host.values())
        pairs = [heap[i] / host[i] for i in heap if i in host]
        worst = max(worst, h / m)
        print(f"| {label} | {h / 1000:.1f} µs | {m / 1000:.1f} µs | {h / m:.2f} |"
              f" {min(pairs):.2f}–{max(pairs):.2f} |")
    print()
    own = counters["LiveBlocks<OwnHeap>"]
    host = counters["LiveBlocks<Malloc>"]
    asked, held, chunks = own["asked_bytes"], own["held_bytes"], host["held_bytes"]
    print(f"Memory for the 10,000 live blocks ({asked:,.0f} bytes asked): the heap takes"
          f" {held:,.0f} bytes of regions from the system, malloc holds {chunks:,.0f} bytes"
          f" of chunks ({(held - chunks) / chunks:+.0%}).")
    print()
    print(f"Largest ratio of the medians: {worst:.2f} (budget 1.0).")


main()

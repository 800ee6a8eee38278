#!/usr/bin/env python3
"""Whole-process benchmark of a large user-defaults suite: grows the suite of the LARGE container to
7 MiB with keys that no reader asks for, then runs `timeline` of the four-circles widget over the
NORMAL and the LARGE container alternately and prints both medians and their ratio (limit 1.5).

usage: suite_process_bench.py EXTENSION NORMAL LARGE NOW [RUNS]"""
import json
import os
import plistlib
import statistics
import subprocess
import sys
import time

extension, normal, large, now = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
runs = int(sys.argv[5]) if len(sys.argv) > 5 else 21
SUITE = os.path.join("Library", "Preferences", "group.com.quorvane.tracker.plist")
TARGET = 7 << 20

# Many small entries, the costliest shape to read per byte: a cache some other part of the host
# app keeps in the same suite.
path = os.path.join(large, SUITE)
with open(path, "rb") as f:
    suite = plistlib.load(f)
i = 0
while True:
    for _ in range(1000):
        suite[f"unrelated.cache.{i:07d}"] = f"{i:07d} " + "lorem ipsum dolor sit amet " * 4
        i += 1
    data = plistlib.dumps(suite, fmt=plistlib.FMT_BINARY)
    if len(data) >= TARGET:
        break
with open(path, "wb") as f:
    f.write(data)
normal_size = os.path.getsize(os.path.join(normal, SUITE))


def command(container):
    return [extension, "timeline", "--kind", "FourCirclesWidget", "--family", "medium", "--container", container,
            "--now", now, "--tz", "UTC", "--lang", "en"]


def timed(cmd):
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{cmd[0]} failed ({done.returncode}): {done.stderr.strip()}")
    return elapsed, done.stdout


# Both containers must answer the same timeline before they are timed.
answers = [json.loads(timed(command(c))[1]) for c in (normal, large)]
if answers[0] != answers[1] or len(answers[0]["entries"]) != 31:
    sys.exit("the two containers answer different timelines (or not the 31 entries of the running fast)")

normal_times, large_times = [], []
for _ in range(runs):
    normal_times.append(timed(command(normal))[0])
    large_times.append(timed(command(large))[0])

n, g = statistics.median(normal_times), statistics.median(large_times)
print(f"suite of the normal container: {normal_size} bytes; of the large one: {len(data) / (1 << 20):.1f} MiB ({i} extra keys)")
print(f"timeline, normal suite: median {n * 1000:.1f} ms over {runs} runs")
print(f"timeline, 7 MiB suite:  median {g * 1000:.1f} ms over {runs} runs")
print(f"ratio: {g / n:.2f} (limit 1.50)")
print("suite bench: " + ("within limits" if g / n <= 1.5 else "OUT OF LIMITS"))

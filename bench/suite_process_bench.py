#!/usr/bin/env python3
"""Whole-process benchmark of a large user-defaults suite: grows the suite of the LARGE container to
7 MiB with keys that no reader asks for, and writes the suite of the XML container in the XML form
with one 4.5 MiB data value no reader asks for (some 6 MiB), then runs `timeline` of the
four-circles widget over the NORMAL, the LARGE and the XML container in turn and prints the medians
and their ratios to the normal one (limits 1.5 for the binary suite, which is read a member at a
time, and 3 for the XML one, which is read whole).

usage: suite_process_bench.py EXTENSION NORMAL LARGE XML NOW [RUNS]"""
import json
import os
import plistlib
import random
import statistics
import subprocess
import sys
import time

extension, normal, large, xml, now = sys.argv[1:6]
runs = int(sys.argv[6]) if len(sys.argv) > 6 else 21
SUITE = os.path.join("Library", "Preferences", "group.com.quorvane.tracker.plist")
TARGET = 7 << 20
XML_DATA = 9 << 19  # 4.5 MiB
BINARY_LIMIT, XML_LIMIT = 1.5, 3.0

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

# The same suite in the XML form, with one large value beside the keys readers ask for: a picture
# or an archive the host app keeps there.
path = os.path.join(xml, SUITE)
with open(path, "rb") as f:
    suite = plistlib.load(f)
suite["unrelated.snapshot"] = random.Random(25).randbytes(XML_DATA)
with open(path, "wb") as f:
    plistlib.dump(suite, f, fmt=plistlib.FMT_XML)
xml_size = os.path.getsize(path)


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


# Every container must answer the same timeline before they are timed.
containers = (normal, large, xml)
answers = [json.loads(timed(command(c))[1]) for c in containers]
if any(a != answers[0] for a in answers) or len(answers[0]["entries"]) != 31:
    sys.exit("the containers answer different timelines (or not the 31 entries of the running fast)")

times = {c: [] for c in containers}
for _ in range(runs):
    for c in containers:
        times[c].append(timed(command(c))[0])

n, g, x = (statistics.median(times[c]) for c in containers)
print(f"suite of the normal container: {normal_size} bytes; of the large one: {len(data) / (1 << 20):.1f} MiB "
      f"({i} extra keys); of the XML one: {xml_size / (1 << 20):.1f} MiB")
print(f"timeline, normal suite:     median {n * 1000:.1f} ms over {runs} runs")
print(f"timeline, 7 MiB suite:      median {g * 1000:.1f} ms over {runs} runs")
print(f"timeline, 6 MiB XML suite:  median {x * 1000:.1f} ms over {runs} runs")
print(f"ratio, binary: {g / n:.2f} (limit {BINARY_LIMIT:.2f})")
print(f"ratio, XML:    {x / n:.2f} (limit {XML_LIMIT:.2f})")
within = g / n <= BINARY_LIMIT and x / n <= XML_LIMIT
print("suite bench: " + ("within limits" if within else "OUT OF LIMITS"))

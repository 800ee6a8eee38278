#!/usr/bin/env python3
"""Whole-process benchmark of what a request costs when a table is large but the widget shows a few
rows of it, or when a text is far longer than its place: each request runs over the sample
container and over the same container grown in one direction (large_lists_container.py), both
alternately; prints both medians, their ratio (limit 2, and 3 for a whole answer over many records) and
the peak resident memory of each; both requests of a pair run on the same processor. ONLY=word runs
only the cases whose title holds the word.

usage: rows_process_bench.py EXTENSION HOST_APP STORES_DIR [RUNS]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

extension, hostapp, stores = sys.argv[1], sys.argv[2], sys.argv[3]
runs = int(sys.argv[4]) if len(sys.argv) > 4 else 11
here = os.path.dirname(os.path.abspath(__file__))
sample = os.path.join(here, "..", "examples", "sample-container.json")
now = "2026-12-14T12:00:00Z"


def container(variant):
    path = os.path.join(stores, f"rows-{variant}")
    if not os.path.isfile(os.path.join(path, "Documents", "Jusk.sqlite")):
        print(f"Generating the {variant} container (once) ...", flush=True)
        subprocess.run(["rm", "-rf", path], check=True)
        os.makedirs(stores, exist_ok=True)
        description = os.path.join(stores, f"rows-{variant}.json")
        with open(description, "w") as out:
            subprocess.run([sys.executable, os.path.join(here, "large_lists_container.py"), sample, variant],
                           stdout=out, check=True)
        subprocess.run([hostapp, "seed", "--container", path, "--from", description, "--now", now, "--tz", "UTC"],
                       stdout=subprocess.DEVNULL, check=True)
        subprocess.run([sys.executable, os.path.join(here, "large_lists_container.py"), "--after-seed",
                        os.path.join(path, "Documents", "Jusk.sqlite"), variant], check=True)
    return path


def command(request, where, out):
    verb, kind, family, intent = request
    cmd = [extension, verb, "--kind", kind, "--family", family, "--container", where, "--now", now, "--tz", "UTC",
           "--lang", "en"]
    if intent:
        cmd += ["--intent", intent]
    if verb == "render":
        cmd += ["--scale", "3", "--format", "png", "--out", out]
    return cmd


# The processors of a virtual machine need not be equally fast, nor stay so: both requests of a pair
# run on one processor, and the pairs go round the processors this process may use.
PROCESSORS = sorted(os.sched_getaffinity(0))


def timed(cmd, processor):
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True, preexec_fn=lambda: os.sched_setaffinity(0, {processor}))
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed ({done.returncode}): {done.stderr.strip()}")
    return elapsed, int(done.stderr.strip().splitlines()[-1])


ONLY = os.environ.get("ONLY")  # a word of the case titles to run only those

CASES = [
    ("100,000 favourite foods", "favorites", ("render", "Food Widget", "large", "Favorites")),
    ("100,000 favourite recipes", "recipes", ("render", "Food Widget", "large", "Favorites")),
    ("a 1 MB favourite name", "name", ("render", "Food Widget", "large", "Favorites")),
    ("100,000 meals today, recent foods", "meals", ("render", "Food Widget", "large", "Recent")),
    ("100,000 meals today, day snapshot", "meals", ("timeline", "FourCirclesWidget", "medium", None)),
    ("100,000 fasts ended before today", "fasts", ("timeline", "FastingWidget", "medium", None)),
    ("favourite foods with 10 MB serving texts", "servings", ("render", "Food Widget", "large", "Favorites")),
    ("19 meals today with 4 MB chosen servings, day snapshot", "choices",
     ("timeline", "FourCirclesWidget", "medium", None)),
    ("19 meals today with 4 MB chosen servings, recent foods", "choices", ("render", "Food Widget", "large", "Recent")),
    ("300,000 exercises today, day snapshot", "exercises", ("timeline", "FourCirclesWidget", "medium", None)),
    ("a favourite recipe eaten 300,000 times, favourites", "eaten", ("render", "Food Widget", "large", "Favorites")),
    ("a favourite recipe eaten 300,000 times, recent foods", "eaten", ("render", "Food Widget", "large", "Recent")),
    ("300,000 unnamed favourite recipes", "unnamed", ("render", "Food Widget", "large", "Favorites")),
]
# The cases of a whole answer (many records behind a few rows) are held to 3 times the sample
# request; the others to 2.
LIMITS = {"servings": 3.0, "choices": 3.0, "exercises": 3.0, "eaten": 3.0, "unnamed": 3.0}

normal = container("sample")
ok = True
with tempfile.TemporaryDirectory() as out:
    for title, variant, request in CASES:
        if ONLY and ONLY not in title:
            continue
        large = container(variant)
        base_times, large_times, base_peak, large_peak = [], [], 0, 0
        for run in range(runs):
            processor = PROCESSORS[run % len(PROCESSORS)]
            t, m = timed(command(request, normal, out), processor)
            base_times.append(t)
            base_peak = max(base_peak, m)
            t, m = timed(command(request, large, out), processor)
            large_times.append(t)
            large_peak = max(large_peak, m)
        b, l = statistics.median(base_times), statistics.median(large_times)
        limit = LIMITS.get(variant, 2.0)
        within = l / b <= limit
        ok = ok and within
        print(f"{title}: {request[0]} {request[1]} {request[2]}: median {l * 1000:.1f} ms, {large_peak / 1024:.1f} MB"
              f" against {b * 1000:.1f} ms, {base_peak / 1024:.1f} MB over the sample; ratio {l / b:.2f} (limit {limit:.2f})"
              + ("" if within else "  OUT OF LIMITS"), flush=True)
print("rows bench: " + ("within limits" if ok else "OUT OF LIMITS"))

#!/usr/bin/env python3
"""Whole-process benchmark of the widget extension: `timeline` of the four-circles widget (medium,
with a running fast: 31 entries) over a five-year store, against the sqlite3 shell running the
seven widget queries on the same file. Runs both alternately, prints both medians, their ratio and
the peak resident memory of the timeline process.

usage: timeline_process_bench.py EXTENSION CONTAINER NOW [RUNS]"""
import json
import os
import statistics
import subprocess
import sys
import time
from datetime import datetime, timezone

extension, container, now = sys.argv[1], sys.argv[2], sys.argv[3]
runs = int(sys.argv[4]) if len(sys.argv) > 4 else 21
store = os.path.join(container, "Documents", "Jusk.sqlite")

REFERENCE = datetime(2001, 1, 1, tzinfo=timezone.utc)
moment = datetime.fromisoformat(now.replace("Z", "+00:00"))
day_start = moment.replace(hour=0, minute=0, second=0, microsecond=0)
B = (day_start - REFERENCE).total_seconds()
E = B + 23 * 3600 + 59 * 60

# The seven queries the widgets run, as the object store compiles their predicates.
QUERIES = f"""
SELECT * FROM ZJUSKDAY WHERE ZDATE >= {B} AND ZDATE <= {B};
SELECT * FROM ZJUSKFASTING WHERE ZISFASTENDED = 0;
SELECT * FROM ZJUSKFASTING WHERE (ZSTARTDATE >= {B} AND ZSTARTDATE <= {E}) OR (ZENDDATE >= {B} AND ZENDDATE <= {E})
  OR (ZSTARTDATE <= {E} AND ZENDDATE >= {B}) ORDER BY ZENDDATE DESC;
SELECT * FROM ZJUSKFASTING WHERE ZENDDATE <= {B};
SELECT m.* FROM ZJUSKMEAL m LEFT JOIN ZJUSKFOOD f ON m.ZFOOD = f.Z_PK
  WHERE m.ZJUSKDAY IS NOT NULL AND m.ZTIMESTAMP IS NOT NULL AND (f.ZISREMOVED IS NULL OR f.ZISREMOVED = 0)
  AND (m.ZISPLANNED IS NULL OR m.ZISPLANNED = 0) ORDER BY m.ZTIMESTAMP DESC LIMIT 50;
SELECT * FROM ZFAVORITEFOOD WHERE ZISREMOVED IS NULL OR ZISREMOVED = 0 ORDER BY ZNAME;
SELECT * FROM ZJUSKRECIPE WHERE ZADDEDTODAY = 0 AND ZFAVORITE = 1 ORDER BY ZNAME COLLATE NOCASE;
"""

timeline_cmd = [extension, "timeline", "--kind", "FourCirclesWidget", "--family", "medium", "--container", container,
                "--now", now, "--tz", "UTC", "--lang", "en"]
sqlite_cmd = ["sqlite3", "-readonly", store]


def timed(cmd, stdin=None):
    start = time.perf_counter()
    done = subprocess.run(cmd, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{cmd[0]} failed ({done.returncode}): {done.stderr.strip()}")
    return elapsed, done.stdout


# Check the work is what it should be before timing it.
_, answer = timed(timeline_cmd)
entries = len(json.loads(answer)["entries"])
if entries != 31:
    sys.exit(f"expected 31 entries with the running fast, got {entries}")

timeline_times, sqlite_times = [], []
for _ in range(runs):
    timeline_times.append(timed(timeline_cmd)[0])
    sqlite_times.append(timed(sqlite_cmd, QUERIES)[0])

peak_kb = 0
for _ in range(3):
    done = subprocess.run(["/usr/bin/time", "-f", "%M"] + timeline_cmd, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    peak_kb = max(peak_kb, int(done.stderr.strip().splitlines()[-1]))

t, s = statistics.median(timeline_times), statistics.median(sqlite_times)
print(f"store: {store} ({os.path.getsize(store) / 1e6:.1f} MB)")
print(f"timeline (FourCirclesWidget, medium, {entries} entries): median {t * 1000:.1f} ms over {runs} runs")
print(f"sqlite3 shell, the seven queries:                  median {s * 1000:.1f} ms over {runs} runs")
print(f"ratio timeline / sqlite3: {t / s:.2f} (limit 2.00)")
print(f"peak resident memory of the timeline process: {peak_kb / 1024:.1f} MB (limit 15 MB)")
ok = t / s <= 2.0 and peak_kb < 15 * 1024
print("timeline bench: " + ("within limits" if ok else "OUT OF LIMITS"))

#!/usr/bin/env python3
"""Prints the benchmark set's table: each figure as a ratio against its baseline from the same
run, over the repetitions (the ratio of the minima and of the medians), and whether its aim is
met (by the median). Exits with 1 when a benchmark reported a failure. Reads the JSON files Google Benchmark and the win32 runner write.

usage: bench_table.py RESULTS.json...
"""
import json
import statistics
import sys

# (item, what, baseline, numerator, denominator, aim): a ratio of two benchmarks' times, or
# with a counter name as numerator and None as denominator, that counter itself.
ROWS = [
    ("1", "DDEML job (PrepareFax + SendFax), 1,000 records", "bare DDEML client, same pokes",
     "BM_DdemlJob/1000", "BM_BareDdemlClient/1000", 1.05),
    ("1", "DDEML job, 10,000 records", "bare DDEML client, same pokes",
     "BM_DdemlJob/10000", "BM_BareDdemlClient/10000", 1.05),
    ("2", "in-process job (broker + winfaxsim, transcript and outbox), 8,192 records",
     "component over an acknowledging transport", "BM_JobInProcess/8192",
     "BM_JobAcknowledged/8192", None),
    ("2", "in-process job, 65,535 records", "component over an acknowledging transport",
     "BM_JobInProcess/65535", "BM_JobAcknowledged/65535", None),
    ("2", "in-process job, 65,535 records (8 times the work)", "the same, 8,192 records",
     "BM_JobInProcess/65535", "BM_JobInProcess/8192", 8.5),
    ("2", "in-process job, 65,535 records", "the same with the transcript discarded",
     "BM_JobInProcess/65535", "BM_JobInProcessTranscriptDiscarded/65535", None),
    ("2", "in-process job, transcript discarded, 65,535 records (8 times the work)",
     "the same, 8,192 records", "BM_JobInProcessTranscriptDiscarded/65535",
     "BM_JobInProcessTranscriptDiscarded/8192", 8.5),
    ("2", "component alone, 65,535 records (8 times the work)", "the same, 8,192 records",
     "BM_JobAcknowledged/65535", "BM_JobAcknowledged/8192", None),
    ("3", "AddRecipient with its three setters, 1,000 records",
     "the same records built plainly from their seven field strings into a vector of strings",
     "BM_AddRecipient/1000", "BM_RecordIntoVector/1000", 2.0),
    ("3", "AddRecipient with its three setters, 10,000 records",
     "the same records built plainly from their seven field strings into a vector of strings",
     "BM_AddRecipient/10000", "BM_RecordIntoVector/10000", 2.0),
    ("4", "heap the queue holds, 65,535 records of 108 bytes", "the record bytes",
     "BM_QueueMemory/65535:heap_per_record_byte", None, 1.5),
    ("5", "LoadGrid, 65,535 records", "parsing the same records into a vector",
     "BM_LoadGrid/65535", "BM_ParseIntoVector/65535", None),
    ("5", "one deletion in a grid of 65,535 records", "erasing one parsed record of a vector",
     "BM_DeleteOneRecord/65535", "BM_EraseOneFromVector/65535", None),
    ("5", "win32 grid repaint, 65,535 rows", "the same with 10 rows",
     "BM_GridRepaint/65535", "BM_GridRepaint/10", 1.2),
    ("6", "largest real form, binary to text", "reading its bytes once",
     "BM_FormBinaryToText", "BM_ReadFormBinaryOnce", None),
    ("6", "largest real form, text to binary", "reading its bytes once",
     "BM_FormTextToBinary", "BM_ReadFormTextOnce", None),
    ("6", "reading 40,000 named children (8 times the work)", "reading 5,000",
     "BM_ReadNamedChildren/40000", "BM_ReadNamedChildren/5000", 8.5),
    ("7", "faxbridge send --job (worked example), end to end",
     "the same program with --version", "BM_SendJobCommand", "BM_VersionCommand", None),
    ("7", "faxbridge send --job, 65,535 recipients, end to end (transcript and outbox files)",
     "a host sending the same job through the API, the same files", "BM_SendJobFileCommand/65535",
     "BM_SendJobThroughApi/65535", 2.0),
    ("7", "the most memory send --job of 65,535 recipients held",
     "the same for the host sending through the API", "BM_SendJobFileCommand/65535:max_rss_bytes",
     "BM_SendJobThroughApi/65535:max_rss_bytes", 2.0),
    ("8", "faxbridge send --hylafax, 1,000 recipients, one PostScript attachment",
     "HylaFAX's sendfax, same destinations and document", "BM_HylafaxSendCommand", "BM_Sendfax",
     1.0),
    ("8", "faxbridge send --hylafax, 1,000 recipients, one PostScript attachment",
     "bare replay of the same protocol lines, one connection, refusals made again too",
     "BM_HylafaxSendCommand", "BM_HylafaxBareReplay", 1.05),
]

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def short_name(name):
    """BM_X/8192/iterations:1/real_time -> BM_X/8192"""
    return "/".join(p for p in name.split("/") if ":" not in p and p != "real_time")


def load(paths):
    """Per benchmark: its times in seconds, counters, rates and errors, one per repetition."""
    runs = {}
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            print(f"(cannot read {path}: {e})", file=sys.stderr)
            continue
        for b in data.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration":
                continue
            r = runs.setdefault(short_name(b.get("run_name", b["name"])),
                                {"time": [], "counters": {}, "rate": [], "error": None})
            if b.get("error_occurred"):
                r["error"] = b.get("error_message", "failed")
                continue
            r["time"].append(b["real_time"] * UNITS[b.get("time_unit", "ns")])
            if "bytes_per_second" in b:
                r["rate"].append(b["bytes_per_second"])
            for key in ("heap_per_record_byte", "heap_bytes", "record_bytes",
                        "allocations_per_record", "max_rss_bytes"):
                if key in b:
                    r["counters"].setdefault(key, []).append(b[key])
    return runs


def human_time(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def values(runs, name):
    """The figures of one side, or an explanation of why there are none."""
    bench, _, counter = name.partition(":")
    r = runs.get(bench)
    if r is None:
        return None, "not run"
    if r["error"]:
        return None, r["error"]
    v = r["counters"].get(counter) if counter else r["time"]
    return (v, None) if v else (None, "no figures")


def main(paths):
    runs = load(paths)
    print("| # | What | Against | Ratio (min) | Ratio (median) | Aim | Met | Medians |")
    print("|---|---|---|---|---|---|---|---|")
    for item, what, against, num, den, aim in ROWS:
        a, why = values(runs, num)
        b, why_b = (None, None) if den is None else values(runs, den)
        why = why or why_b
        aim_text = f"≤ {aim:g}" if aim is not None else "—"
        if a is None or (den is not None and b is None):
            print(f"| {item} | {what} | {against} | — | — | {aim_text} | not measured: {why} | |")
            continue
        if den is None:
            lo, med = min(a), statistics.median(a)
            detail = ""
            bench = num.partition(":")[0]
            c = runs[bench]["counters"]
            if "heap_bytes" in c and "record_bytes" in c:
                detail = (f"{statistics.median(c['heap_bytes']) / 1e6:.2f} MB held for "
                          f"{statistics.median(c['record_bytes']) / 1e6:.2f} MB")
        else:
            lo, med = min(a) / min(b), statistics.median(a) / statistics.median(b)
            if ":" in num:
                detail = (f"{statistics.median(a) / 1e6:.1f} MB / "
                          f"{statistics.median(b) / 1e6:.1f} MB")
            else:
                detail = f"{human_time(statistics.median(a))} / {human_time(statistics.median(b))}"
            rate = runs[num.partition(":")[0]]["rate"]
            if rate:
                detail += f" ({statistics.median(rate) / 1e6:.0f} MB/s)"
            allocs = [runs[n.partition(":")[0]]["counters"].get("allocations_per_record")
                      for n in (num, den)]
            if all(allocs):
                detail += (f"; allocations per record {statistics.median(allocs[0]):.2f} / "
                           f"{statistics.median(allocs[1]):.2f}")
        met = "—" if aim is None else ("yes" if med <= aim else "**no**")
        print(f"| {item} | {what} | {against} | {lo:.2f} | {med:.2f} | {aim_text} | {met} |"
              f" {detail} |")
    reps = max((len(r["time"]) for r in runs.values()), default=0)
    print(f"\nRepetitions per benchmark: {reps}; times are wall-clock medians.")
    failed = sorted(name for name, r in runs.items() if r["error"])
    for name in failed:
        print(f"{name} failed: {runs[name]['error']}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1:]))

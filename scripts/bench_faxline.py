#!/usr/bin/env python3
"""Faxes really sent over the fax line of this machine (scripts/fax-line.sh) with 1, 2 and 4
lines: `faxbridge send --hylafax` hands A four two-page faxes per line at once, and the time runs
from the submission until every job is done. Gives the pages per minute over each number of
lines, checks that every fax arrived on B whole (its pages in B's receive queue), and reads the
time of one page from A's session logs: the page's image data against the line's own speed
(14,400 bit/s) and T.30's fixed phases (the call set up, the training, the post-page exchanges,
the end of the call). Writes the figures as JSON and prints them as a table.

usage: bench_faxline.py FAXBRIDGE SCRATCH OUT.json [--lines 1,2,4] [--faxes-per-line 4]
"""
import datetime
import json
import os
import re
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINE = os.path.join(ROOT, "scripts", "fax-line.sh")
LINE_RATE = 14400  # bit/s, V.17
PAGES = 2


def document():
    """Two pages of ordinary business text."""
    lines = ["%!PS-Adobe-3.0", f"%%Pages: {PAGES}", "/Helvetica findfont 11 scalefont setfont"]
    for page in range(1, PAGES + 1):
        for row in range(40):
            lines.append(f"72 {730 - row * 16} moveto (Page {page}, line {row + 1}: the figures "
                         "of the quarter, as agreed, with the notes attached.) show")
        lines.append("showpage")
    return "\n".join(lines) + "\n"


def job_file(path, attachment, faxes):
    recipients = [{"fax_no": f"555-10-{i:02d}", "subject": f"Line benchmark {i}"}
                  for i in range(faxes)]
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"attachment": attachment, "recipients": recipients}, f)


def read_job(path):
    fields = {}
    try:
        with open(path, encoding="latin-1") as f:
            for line in f:
                key, _, value = line.rstrip("\n").partition(":")
                fields.setdefault(key, value)
    except OSError:
        return None
    return fields


def stamp(line):
    """The time of a session log line ("Jan 05 02:34:25.61: ..."), in seconds of the year."""
    m = re.match(r"(\w{3}) (\d\d) (\d\d):(\d\d):(\d\d\.\d\d):", line)
    if not m:
        return None
    month = datetime.datetime.strptime(m.group(1), "%b").month
    day = datetime.datetime(2000, month, int(m.group(2)))
    return ((day - datetime.datetime(2000, 1, 1)).days * 86400 + int(m.group(3)) * 3600 +
            int(m.group(4)) * 60 + float(m.group(5)))


def call_phases(path):
    """One sending call's session log as its phases (seconds) and its pages' image data (bytes);
    None for a call that sent no page."""
    with open(path, encoding="latin-1") as f:
        lines = [l.rstrip("\n") for l in f]
    begin = stamp(lines[0])
    end = stamp(lines[-1])
    answered = training_done = None
    pages = []  # (seconds of image data, bytes)
    in_data = None
    data_bytes = 0
    confirmed = 0
    last_confirmation = None
    for line in lines:
        t = stamp(line)
        if answered is None and "--> [7:CONNECT]" in line:
            answered = t
        if training_done is None and "SEND begin page" in line:
            training_done = t
        if "<-- [11:AT+FTM=14" in line and training_done is not None:
            in_data, data_bytes = t, 0
        elif in_data is not None:
            m = re.search(r"<-- data \[(\d+)\]", line)
            if m:
                data_bytes += int(m.group(1))
            elif "--> [2:OK]" in line:
                pages.append((t - in_data, data_bytes))
                in_data = None
        if "SEND recv MCF" in line:
            confirmed += 1
            last_confirmation = t
    if not pages or answered is None or training_done is None or last_confirmation is None:
        return None
    data_time = sum(p[0] for p in pages)
    data_bytes = sum(p[1] for p in pages)
    return {
        "call": end - begin,
        "set_up": answered - begin,  # dialled until the receiver's modem answered
        "training": training_done - answered,  # DIS, DCS, the training check, CFR
        "image_data": data_time,
        "post_page": last_confirmation - training_done - data_time,  # PPS/EOP, MCF
        "end": end - last_confirmation,  # DCN and the hang-up
        "pages": confirmed,
        "image_bytes": data_bytes,
    }


def wait_done(spool, ids, within):
    until = time.monotonic() + within
    states = {}
    while time.monotonic() < until:
        states = {}
        for i in ids:
            job = read_job(os.path.join(spool, "doneq", "q" + i))
            if job and job.get("state") in ("7", "8"):
                states[i] = job
        if len(states) == len(ids):
            return states
        time.sleep(0.5)
    return states


def received_whole(spool):
    """The faxes in the receive queue that hold every page."""
    whole = 0
    recvq = os.path.join(spool, "recvq")
    for name in sorted(os.listdir(recvq)):
        if name.startswith("fax") and name.endswith(".tif"):
            out = subprocess.run(["tiffinfo", os.path.join(recvq, name)], capture_output=True,
                                 text=True).stdout
            if out.count("TIFF Directory") == PAGES:
                whole += 1
    return whole


def run(faxbridge, scratch, lines, faxes):
    line_dir = os.path.join(scratch, f"line{lines}")
    subprocess.run(["bash", LINE, "start", line_dir, "--lines", str(lines)], check=True,
                   stdout=subprocess.DEVNULL)
    try:
        with open(os.path.join(line_dir, "a", "port")) as f:
            port = f.read().strip()
        attachment = os.path.join(scratch, "report.ps")
        with open(attachment, "w") as f:
            f.write(document())
        job = os.path.join(scratch, f"job{lines}.json")
        job_file(job, attachment, faxes)
        started = time.monotonic()
        out = subprocess.run([faxbridge, "send", "--hylafax", "127.0.0.1:" + port, "--user",
                              "bench", "--job", job, "--transcript", os.devnull],
                             capture_output=True, text=True, check=True).stdout
        ids = re.findall(r": job (\d+)", out)
        if len(ids) != faxes:
            raise RuntimeError(f"{faxes} faxes submitted, {len(ids)} jobs made: {out}")
        done = wait_done(os.path.join(line_dir, "a", "spool"), ids, 1800)
        elapsed = time.monotonic() - started
        sent = [j for j in done.values() if j.get("state") == "7"]
        pages = sum(int(j.get("npages", "0")) for j in sent)
        log_dir = os.path.join(line_dir, "a", "spool", "log")
        calls = [c for c in (call_phases(os.path.join(log_dir, n))
                             for n in sorted(os.listdir(log_dir)) if n.startswith("c")) if c]
        tries = sum(int(j.get("ntries", "0")) for j in done.values())
        b_spool = os.path.join(line_dir, "b", "spool")
        subprocess.run(["bash", LINE, "stop", line_dir], check=False)  # B idle, nothing more
        return {
            "lines": lines, "faxes": faxes, "sent": len(sent), "pages": pages,
            "seconds": elapsed, "pages_per_minute": pages * 60 / elapsed,
            "received_whole": received_whole(b_spool), "calls": calls,
            "calls_made": len(os.listdir(log_dir)) - 2, "tries": tries,
        }
    finally:
        subprocess.run(["bash", LINE, "stop", line_dir], check=False)


def main():
    args = sys.argv[1:]
    if len(args) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    faxbridge, scratch, out = args[:3]
    counts, per_line = [1, 2, 4], 4
    rest = args[3:]
    while rest:
        if rest[0] == "--lines" and len(rest) > 1:
            counts = [int(n) for n in rest[1].split(",")]
        elif rest[0] == "--faxes-per-line" and len(rest) > 1:
            per_line = int(rest[1])
        else:
            print(__doc__, file=sys.stderr)
            return 2
        rest = rest[2:]
    os.makedirs(scratch, exist_ok=True)
    runs = []
    failed = 0
    for lines in counts:
        r = run(os.path.abspath(faxbridge), os.path.abspath(scratch), lines, per_line * lines)
        runs.append(r)
        if r["sent"] != r["faxes"] or r["received_whole"] < r["faxes"]:
            failed = 1
        print(f"{lines} line(s): {r['faxes']} faxes, {r['sent']} sent, {r['received_whole']} "
              f"received whole, {r['pages']} pages in {r['seconds']:.0f} s: "
              f"{r['pages_per_minute']:.2f} pages/min ({r['calls_made']} calls)", flush=True)
    calls = [c for r in runs for c in r["calls"] if c["pages"] == PAGES]
    median = {k: statistics.median(c[k] for c in calls) for k in calls[0]} if calls else {}
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"runs": runs, "median_call": median, "line_rate": LINE_RATE}, f, indent=1)
    one = next((r for r in runs if r["lines"] == 1), None)
    print("\n| Lines | Faxes (2 pages) | Sent | Received whole | Calls | Time | Pages/min | "
          "Against 1 line |")
    print("|---|---|---|---|---|---|---|---|")
    for r in runs:
        ratio = f"{r['pages_per_minute'] / one['pages_per_minute']:.2f}" if one else "-"
        print(f"| {r['lines']} | {r['faxes']} | {r['sent']} | {r['received_whole']} | "
              f"{r['calls_made']} | {r['seconds']:.0f} s | {r['pages_per_minute']:.2f} | "
              f"{ratio} |")
    if median:
        page = median["image_bytes"] / median["pages"]
        print(f"\nOne call of {PAGES} pages, medians of {len(calls)} calls (A's session logs): "
              f"{median['call']:.1f} s in all; set-up {median['set_up']:.1f} s, training "
              f"{median['training']:.1f} s, image data {median['image_data']:.1f} s "
              f"({median['image_bytes']:.0f} bytes, {median['image_bytes'] * 8 / LINE_RATE:.1f} s "
              f"at {LINE_RATE} bit/s), post-page exchanges {median['post_page']:.1f} s, end "
              f"{median['end']:.1f} s. One page: {page:.0f} bytes of image data, "
              f"{page * 8 / LINE_RATE:.2f} s at the line's speed, "
              f"{median['image_data'] / median['pages']:.2f} s on the line.")
    return failed


if __name__ == "__main__":
    sys.exit(main())

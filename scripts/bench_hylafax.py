#!/usr/bin/env python3
"""Times submitting 1,000 recipients with one PostScript attachment to a HylaFAX server three ways,
their repetitions interleaved (the order turned round each time): `faxbridge send --hylafax`,
HylaFAX's own sendfax with the same destinations and document, and a bare replay of the protocol
lines faxbridge sends (recorded once through a relay), over one connection. Each measurement gets
a private server of its own with an empty queue (scripts/hylafax-server.sh, started before and
stopped by pid after, outside the time): hfaxd 6.0.7 refuses jobs now and then once hundreds
wait in its queue, its own sendfax's too. What counts is the server's queue: after each run, outside
the time, its send queue must hold one job for each number, none twice. Writes the times as Google
Benchmark's JSON (BM_HylafaxSendCommand, BM_Sendfax, BM_HylafaxBareReplay).

usage: bench_hylafax.py FAXBRIDGE SCRATCH OUT.json [--repetitions N]
"""
import json
import os
import re
import socket
import subprocess
import sys
import threading
import time

RECIPIENTS = 1000


def document():
    lines = ["%!PS-Adobe-3.0", "/Helvetica findfont 12 scalefont setfont"]
    for page in range(1, 4):
        for row in range(50):
            lines.append(f"72 {740 - row * 13} moveto (Page {page}, line {row + 1} of the "
                         "attached report) show")
        lines.append("showpage")
    return ("\n".join(lines) + "\n").encode("ascii")


def numbers():
    return [f"555-{i // 100:02d}-{i % 100:02d}" for i in range(RECIPIENTS)]


class Control:
    """One control connection: lines out, replies (multi-line ones whole) in."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        self.file = self.sock.makefile("rb")
        self.reply()

    def reply(self):
        line = self.file.readline().decode("latin-1").rstrip("\r\n")
        text = [line]
        if len(line) > 3 and line[3] == "-":
            while not (len(line) > 3 and line[:3] == text[0][:3] and line[3] == " "):
                line = self.file.readline().decode("latin-1").rstrip("\r\n")
                if not line:
                    raise RuntimeError("the server closed the connection")
                text.append(line)
        if not text[0][:3].isdigit():
            raise RuntimeError(f"no reply: {text[0]!r}")
        return int(text[0][:3]), "\n".join(text)

    def send(self, line):
        self.sock.sendall(line.encode("latin-1") + b"\r\n")
        return self.reply()


def record(faxbridge, port, job, cwd):
    """The control lines faxbridge sends, connection by connection, through a relay of this
    process."""
    listener = socket.create_server(("127.0.0.1", 0))
    connections = []

    def pump(src, dst, lines):
        buffer = b""
        while True:
            data = src.recv(65536)
            if not data:
                break
            dst.sendall(data)
            if lines is not None:
                buffer += data
                while b"\r\n" in buffer:
                    line, buffer = buffer.split(b"\r\n", 1)
                    lines.append(line.decode("latin-1"))
        try:
            dst.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def relay():
        while True:
            client, _ = listener.accept()
            server = socket.create_connection(("127.0.0.1", port))
            lines = []
            connections.append(lines)
            threading.Thread(target=pump, args=(server, client, None), daemon=True).start()
            threading.Thread(target=pump, args=(client, server, lines), daemon=True).start()

    threading.Thread(target=relay, daemon=True).start()
    run = subprocess.run([faxbridge, "send", "--hylafax", f"127.0.0.1:{listener.getsockname()[1]}",
                          "--user", "bench", "--job", job], cwd=cwd, capture_output=True)
    time.sleep(0.5)
    listener.close()
    if run.returncode != 0:
        raise RuntimeError(f"faxbridge failed while recorded: {run.stderr.decode()}")
    return connections


def main(argv):
    repetitions = 5
    if "--repetitions" in argv:
        at = argv.index("--repetitions")
        repetitions = int(argv[at + 1])
        del argv[at:at + 2]
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    faxbridge, scratch, out = os.path.abspath(argv[0]), os.path.abspath(argv[1]), argv[2]
    os.makedirs(scratch, exist_ok=True)
    server = Server(os.path.join(scratch, "server"))
    try:
        return measure(faxbridge, scratch, out, repetitions, server)
    finally:
        server.stop()  # the one a failure left running, if any


class Server:
    """A private HylaFAX server by scripts/hylafax-server.sh, in folder; stopped by pid."""

    def __init__(self, folder):
        self.script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hylafax-server.sh")
        self.spool, self.portfile = os.path.join(folder, "spool"), os.path.join(folder, "port")

    def start(self):
        subprocess.run(["bash", self.script, "start", self.spool, self.portfile], check=True,
                       stdout=subprocess.DEVNULL)
        with open(self.portfile, encoding="ascii") as f:
            return int(f.read().strip())

    def stop(self):
        subprocess.run(["bash", self.script, "stop", self.spool], check=True)

    def queued_numbers(self):
        """The dial string of every job in the send queue, as its job files hold it."""
        found = []
        sendq = os.path.join(self.spool, "sendq")
        for name in os.listdir(sendq):
            if not name.startswith("q"):
                continue
            with open(os.path.join(sendq, name), encoding="latin-1") as f:
                found += [l.split(":", 1)[1].strip() for l in f if l.startswith("number:")]
        return found

    def check_queue(self, expected):
        """Waits (at most 10 s) for the send queue to hold one job for each expected number,
        none twice; fails naming what it holds otherwise."""
        want = sorted(expected)
        deadline = time.monotonic() + 10
        while True:
            got = sorted(self.queued_numbers())
            if got == want:
                return
            if time.monotonic() > deadline:
                doubled = len(got) - len(set(got))
                raise RuntimeError(f"the server's queue holds {len(got)} jobs for "
                                   f"{len(set(got) & set(want))} of the {len(want)} numbers "
                                   f"({doubled} doubled)")
            time.sleep(0.05)


def measure(faxbridge, scratch, out, repetitions, server):
    """Records faxbridge's lines, then times the three ways, each run on a fresh server."""
    port = server.start()
    doc = document()
    ps = os.path.join(scratch, "report.ps")
    with open(ps, "wb") as f:
        f.write(doc)
    job = os.path.join(scratch, "hundred.json")
    with open(job, "w", encoding="utf-8") as f:
        json.dump({"attachment": ps, "recipients": [{"fax_no": n} for n in numbers()]}, f)

    connections = record(faxbridge, port, job, scratch)
    server.stop()
    with open(os.path.join(scratch, "recorded.txt"), "w", encoding="latin-1") as f:
        for i, c in enumerate(connections):
            f.write(f"# connection {i + 1}\n" + "".join(l + "\n" for l in c))
    lines = connections[0]
    # The handle the recorded run got for its document, replaced by the replay's own.
    stot = next(i for i, l in enumerate(lines) if l.upper().startswith(("STOT", "STOR")))
    recorded = next((l.split(" ", 2)[2].strip('"') for l in lines[stot:]
                     if l.upper().startswith("JPARM DOCUMENT")), None)
    # One recipient's lines (JNEW to JSUBM) as the recording's first, for each number: a job the
    # server refused and faxbridge sent again is not replayed twice.
    first = next(i for i, l in enumerate(lines) if l.upper() == "JNEW")
    end = next(i for i, l in enumerate(lines) if l.upper() == "JSUBM")
    block = lines[first:end + 1]
    between = ["JOB DEFAULT"] if lines[end + 1].upper() == "JOB DEFAULT" else []
    dial = next(i for i, l in enumerate(block) if l.upper().startswith("JPARM DIALSTRING"))
    script = lines[:first]
    for i, number in enumerate(numbers()):
        script += (between if i else []) + block[:dial] + [f'JPARM DIALSTRING "{number}"'] + \
            block[dial + 1:]
    script += [l for l in lines[end + 1:] if l.upper() == "QUIT"][:1]

    def run_faxbridge(port):
        r = subprocess.run([faxbridge, "send", "--hylafax", f"127.0.0.1:{port}", "--user", "bench",
                            "--job", job], cwd=scratch, capture_output=True)
        if r.returncode != 0 or r.stdout.count(b": job ") != RECIPIENTS:
            raise RuntimeError(f"faxbridge: {r.stderr.decode()}")

    def run_sendfax(port):
        args = ["sendfax", "-n", "-h", f"localhost:{port}"]
        for n in numbers():
            args += ["-d", n]
        r = subprocess.run(args + [ps], cwd=scratch, capture_output=True)
        if r.returncode != 0 or r.stdout.count(b"request id is") != RECIPIENTS:
            raise RuntimeError(f"sendfax: {r.stdout.decode()} {r.stderr.decode()}")

    def run_bare(port):
        replay(port, script, doc, recorded)

    sides = [("BM_HylafaxSendCommand", run_faxbridge), ("BM_Sendfax", run_sendfax),
             ("BM_HylafaxBareReplay", run_bare)]
    times = {name: [] for name, _ in sides}
    refused = {name: 0 for name, _ in sides}
    errors = {}
    for rep in range(repetitions):
        order = sides[rep % 3:] + sides[:rep % 3]
        for name, run in order:
            if name in errors:
                continue
            # A run the server refused part way (its jobs-without-a-dial-string fault, which
            # sendfax does not try again) is counted and measured again, at most nine times more.
            for attempt in range(10):
                port = server.start()
                try:
                    start = time.perf_counter()
                    run(port)
                    times[name].append(time.perf_counter() - start)
                    server.check_queue(numbers())
                    errors.pop(name, None)
                    break
                except Exception as e:  # noqa: BLE001 - reported in the table
                    said = [l.strip() for l in str(e).splitlines() if l.strip()]
                    errors[name] = said[-1] if said else "failed"
                    refused[name] += 1
                finally:
                    server.stop()
    benchmarks = []
    for name, _ in sides:
        for t in times[name]:
            benchmarks.append({"name": name, "run_name": name, "run_type": "iteration",
                               "real_time": t * 1e3, "time_unit": "ms"})
        if name in errors:
            benchmarks.append({"name": name, "run_name": name, "run_type": "iteration",
                               "error_occurred": True, "error_message": errors[name]})
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"context": {"recipients": RECIPIENTS, "runs_refused_and_repeated": refused,
                               "replay_jobs_refused_and_made_again": REPLAY_REFUSALS[0]},
                   "benchmarks": benchmarks}, f, indent=1)
    print(f"runs refused part way and measured again: {refused}; jobs the replay made again: "
          f"{REPLAY_REFUSALS[0]}")
    for name, message in errors.items():
        print(f"{name}: {message}", file=sys.stderr)
    return 1 if errors else 0


REPLAY_REFUSALS = [0]


def replay(port, lines, doc, recorded):
    """The recorded lines again over one connection, the document uploaded on a passive data
    connection and its handle put where the recorded run had its own."""
    control = Control(port)
    handle, data, job, submitted = None, None, None, 0
    for line in lines:
        verb = line.split(" ", 1)[0].upper()
        if verb in ("PASS", "ADMIN"):
            raise RuntimeError("the replay takes a server without passwords")
        if handle and recorded:
            line = line.replace(recorded, handle)
        if verb in ("EPSV", "PASV"):
            code, text = control.send(line)
            if verb == "EPSV":
                data_port = int(re.search(r"\|\|\|(\d+)\|", text).group(1))
            else:
                h = [int(x) for x in re.search(r"(\d+,\d+,\d+,\d+,\d+,\d+)", text).group(1).split(",")]
                data_port = h[4] * 256 + h[5]
            data = socket.create_connection(("127.0.0.1", data_port), timeout=30)
            continue
        if verb in ("STOT", "STOR"):
            code, text = control.send(line)
            if code != 150:
                raise RuntimeError(f"{line}: {text}")
            match = re.search(r"FILE: (\S+)", text)
            data.sendall(doc)
            data.close()
            data = None
            code, text2 = control.reply()
            if code != 226:
                raise RuntimeError(f"{line}: {text2}")
            handle = match.group(1) if match else None
            continue
        if verb == "JNEW":
            job = []
        if job is not None:
            job.append(line)
        code, text = control.send(line)
        # hfaxd 6.0.7 refuses a job now and then as having no dial string, often several in a
        # row: made again, as faxbridge does, up to ten times.
        for _ in range(10):
            if not (verb == "JSUBM" and code == 504 and job):
                break
            REPLAY_REFUSALS[0] += 1
            for again in ["JOB DEFAULT"] + job:
                code, text = control.send(again)
        if code >= 400 and verb != "QUIT":
            raise RuntimeError(f"{line}: {text}")
        submitted += verb == "JSUBM"
    control.sock.close()
    if submitted != RECIPIENTS:
        raise RuntimeError(f"the replay submitted {submitted} jobs, not {RECIPIENTS}")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Folder signature scan: brivantor's clamav_scan_directory_cmd beside clamscan and clamd.

Builds one corpus (ClamAV's test files, documents, archives, executables and libraries taken
from the installed Debian packages) and one signature database (our small set, a hash line for
the ClamAV test program and 100,000 generated hash and body signatures), then, in one run:
  - brivantor stdio with its record of clean verdicts off: initialize_clamav_cmd (engine load),
    then clamav_scan_directory_cmd (non-smart, recursive) twice in the same process (the second
    one meets the engine's warm clean-file cache);
  - brivantor with the record on, each in a new process: a first scan (empty record), a rescan of
    the unchanged corpus, and a rescan after 1 % of the files were replaced by copies;
  - clamscan -r with the same database (it loads the database on every run);
  - clamdscan --multiscan --fdpass against clamd on a local socket with the same database,
    cache disabled, for several MaxThreads settings.
Prints files per second, ratios, engine load times and peak memory.

Every peer runs ROUNDS times, the peers taking turns within each round, and the median of each
figure is printed (the machine's speed drifts; one slow or lucky run must not decide).

On a machine shared with other work, FIGURE=least prints the least value of each figure instead
(the run least disturbed); every run is listed with the other load it met.

Every peer's engine writes the files it extracts from archives to $TMPDIR (else /tmp) and deletes
them; on a file system mounted with "discard" each deletion waits for the disk, so run once more
with TMPDIR on a tmpfs (TMPDIR=/dev/shm) to see the scanners without that wait.

usage: [FIGURE=least] [TMPDIR=...] [CLAMD_THREADS=2,3,4,8] bench/clamav_signature_scan.py BRIVANTOR [WORK_FOLDER [ROUNDS]]
       (defaults /tmp/brivantor-bench and 3)
"""
import hashlib
import json
import os
import random
import shutil
import socket
import statistics
import subprocess
import sys
import time

MIN_FILES = 5000
MIN_BYTES = 500 * 1000 * 1000
LARGEST_FILE = 100 * 1024 * 1024
GENERATED_HASHES = 50_000
GENERATED_BODIES = 50_000
CLAMD_THREADS = [int(t) for t in os.environ.get("CLAMD_THREADS", "2,3,4,8").split(",")]
EICAR = (b"X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR" + b"-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*")


def regular_files(root, suffixes=None):
    found = []
    for folder, subfolders, names in os.walk(root):
        subfolders.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            if suffixes and not name.endswith(suffixes):
                continue
            size = os.path.getsize(path)
            if 0 < size < LARGEST_FILE:
                found.append((path, size))
    return found


def place(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    try:
        os.link(source, target)
    except OSError:
        shutil.copyfile(source, target)


def build_corpus(corpus):
    if os.path.isdir(corpus):
        return
    groups = [
        ("testfiles", regular_files("/usr/share/clamav-testfiles"), None),
        ("documents", regular_files("/usr/share/doc"), 4000),
        ("packages", regular_files("/var/cache/apt/archives", (".deb",)), 150),
        ("archives", regular_files("/usr/share", (".zip", ".jar", ".pdf", ".gz")), 600),
        ("executables", regular_files("/usr/bin"), 400),
        ("libraries", regular_files("/usr/lib/x86_64-linux-gnu"), None),
    ]
    count, total = 0, 0
    for group, files, limit in groups:
        for index, (path, size) in enumerate(files[:limit]):
            if group == "libraries" and count >= MIN_FILES and total >= MIN_BYTES:
                break
            place(path, os.path.join(corpus, group, f"{index:05d}-{os.path.basename(path)}"))
            count += 1
            total += size
    for i in range(3):
        with open(os.path.join(corpus, "documents", f"eicar-{i}.com"), "wb") as out:
            out.write(EICAR)


def build_database(database, own_database):
    if os.path.isdir(database):
        return
    os.makedirs(database)
    for name in os.listdir(own_database):
        shutil.copyfile(os.path.join(own_database, name), os.path.join(database, name))
    with open("/usr/share/clamav-testfiles/clam.exe", "rb") as program:
        content = program.read()
    rng = random.Random(20240601)
    with open(os.path.join(database, "bench.hdb"), "w") as out:
        out.write(f"{hashlib.md5(content).hexdigest()}:{len(content)}:Bench.ClamTest\n")
        for i in range(GENERATED_HASHES):
            out.write(f"{rng.randbytes(16).hex()}:{rng.randint(64, 4_000_000)}:Bench.Hash.{i}\n")
    with open(os.path.join(database, "bench.ndb"), "w") as out:
        for i in range(GENERATED_BODIES):
            out.write(f"Bench.Body.{i}:0:*:{rng.randbytes(rng.randint(10, 24)).hex()}\n")


def corpus_figures(corpus):
    files = regular_files(corpus)
    return len(files), sum(size for _, size in files)


def warm_page_cache(corpus):
    for path, _ in regular_files(corpus):
        with open(path, "rb") as data:
            while data.read(1 << 20):
                pass


TICK = os.sysconf("SC_CLK_TCK")


def machine_ticks():
    """Busy and total ticks of the whole machine (every process, ours or not)."""
    with open("/proc/stat") as stat:
        fields = [int(v) for v in stat.readline().split()[1:]]
    idle = fields[3] + fields[4]
    return sum(fields) - idle, sum(fields)


def process_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


class OtherLoad:
    """Processor cores used by anything else on the machine while a peer ran."""

    def __init__(self):
        self.busy, self.total = machine_ticks()

    def cores(self, own_cpu_seconds, wall_seconds):
        busy, total = machine_ticks()
        machine_cores = (busy - self.busy) / max(1, total - self.total) * os.cpu_count()
        return max(0.0, machine_cores - own_cpu_seconds / wall_seconds)


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def run_brivantor(program, corpus, database, record_home=None, scans=2):
    """record_home: the cache home holding the record of clean verdicts; None: record off."""
    env = dict(os.environ)
    if record_home is None:
        env["BRIVANTOR_SCAN_CACHE"] = "off"
    else:
        env.pop("BRIVANTOR_SCAN_CACHE", None)
        env["XDG_CACHE_HOME"] = record_home
    process_started = time.monotonic()
    session = subprocess.Popen([program, "stdio"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, env=env)

    def call(ident, cmd, args):
        started = time.monotonic()
        session.stdin.write(json.dumps({"id": ident, "cmd": cmd, "args": args}) + "\n")
        session.stdin.flush()
        while True:
            line = json.loads(session.stdout.readline())
            if line.get("id") == ident:
                if "error" in line:
                    raise RuntimeError(f"{cmd}: {line['error']}")
                return line["ok"], time.monotonic() - started

    stats, load = call(1, "initialize_clamav_cmd", {"databasePath": database})
    scan_args = {"rootPath": corpus, "recursive": True, "maxFiles": 10_000_000, "smartScan": False}
    other, cpu_before = OtherLoad(), process_cpu_seconds(session.pid)
    first, cold = call(2, "clamav_scan_directory_cmd", scan_args)
    other_cores = other.cores(process_cpu_seconds(session.pid) - cpu_before, cold)
    whole = time.monotonic() - process_started
    second, warm = call(3, "clamav_scan_directory_cmd", scan_args) if scans > 1 else (first, 0.0)
    memory = peak_kib(session.pid)
    session.stdin.close()
    session.wait()
    infected = sum(1 for record in first if record["is_infected"])
    again = sum(1 for record in second if record["is_infected"])
    assert infected == again, (infected, again)
    return {"load": load, "cold": cold, "warm": warm, "whole": whole, "peak_kib": memory,
            "other": other_cores, "infected": infected, "signatures": stats["signatures_loaded"]}


def replace_some_files(corpus, share, seed):
    """Replaces `share` of the corpus's files by copies of themselves: same content, but a new
    identity and change time, as a file rewritten in place would show."""
    rng = random.Random(seed)
    files = regular_files(corpus)
    for path, _ in rng.sample(files, max(1, int(len(files) * share))):
        copy = path + ".copy"
        shutil.copyfile(path, copy)
        os.replace(copy, path)


def timed(command):
    other, started = OtherLoad(), time.monotonic()
    result = subprocess.run(["/usr/bin/time", "-f", "%M %U %S"] + command, capture_output=True,
                            text=True)
    elapsed = time.monotonic() - started
    peak, user, system = result.stderr.strip().splitlines()[-1].split()
    return elapsed, int(peak), result.stdout, other.cores(float(user) + float(system), elapsed)


def infected_count(summary):
    for line in summary.splitlines():
        if line.startswith("Infected files:"):
            return int(line.split(":")[1])
    return -1


def run_clamscan(corpus, database, work):
    empty = os.path.join(work, "empty.txt")
    open(empty, "w").close()
    load, _, _, _ = timed(["clamscan", "--no-summary", "-d", database, empty])
    elapsed, peak, out, other = timed(["clamscan", "-r", "-d", database, corpus])
    return {"total": elapsed, "load": load, "peak_kib": peak, "infected": infected_count(out),
            "other": other}


def clamd_ping(path):
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
            peer.connect(path)
            peer.sendall(b"zPING\0")
            return peer.recv(16).startswith(b"PONG")
    except OSError:
        return False


def run_clamd(corpus, database, work, threads):
    sock = os.path.join(work, "clamd.sock")
    conf = os.path.join(work, f"clamd-{threads}.conf")
    with open(conf, "w") as out:
        out.write(f"LocalSocket {sock}\nDatabaseDirectory {database}\nMaxThreads {threads}\n"
                  "DisableCache yes\nForeground yes\nLogFile /dev/null\n")
    if os.path.exists(sock):
        os.unlink(sock)
    started = time.monotonic()
    daemon = subprocess.Popen(["clamd", "-c", conf], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        while not clamd_ping(sock):
            if daemon.poll() is not None:
                raise RuntimeError("clamd ended")
            time.sleep(0.05)
        load = time.monotonic() - started
        other, cpu_before, begun = OtherLoad(), process_cpu_seconds(daemon.pid), time.monotonic()
        result = subprocess.run(["clamdscan", "-c", conf, "--multiscan", "--fdpass", corpus],
                                capture_output=True, text=True)
        elapsed = time.monotonic() - begun
        cpu = process_cpu_seconds(daemon.pid) - cpu_before
        return {"total": elapsed, "load": load, "peak_kib": peak_kib(daemon.pid),
                "infected": infected_count(result.stdout), "other": other.cores(cpu, elapsed)}
    finally:
        daemon.terminate()
        daemon.wait()


def main():
    program = os.path.abspath(sys.argv[1])
    work = sys.argv[2] if len(sys.argv) > 2 else "/tmp/brivantor-bench"
    own_database = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clamav",
                                "database")
    corpus, database = os.path.join(work, "corpus"), os.path.join(work, "database")
    os.makedirs(work, exist_ok=True)
    build_corpus(corpus)
    build_database(database, own_database)
    files, size = corpus_figures(corpus)
    warm_page_cache(corpus)
    print(f"corpus: {files} files, {size / 1e6:.0f} MB; logical processors: {os.cpu_count()}; "
          f"engines' temporary files in {os.environ.get('TMPDIR', '/tmp')}")

    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    runs = {"ours": [], "clamscan": [], "record first": [], "rescan": [], "rescan 1%": [],
            **{threads: [] for threads in CLAMD_THREADS}}
    for round_number in range(rounds):
        record_home = os.path.join(work, f"cache-{round_number}")
        shutil.rmtree(record_home, ignore_errors=True)
        runs["ours"].append(run_brivantor(program, corpus, database))
        runs["record first"].append(run_brivantor(program, corpus, database, record_home, 1))
        runs["rescan"].append(run_brivantor(program, corpus, database, record_home, 1))
        replace_some_files(corpus, 0.01, round_number)
        runs["rescan 1%"].append(run_brivantor(program, corpus, database, record_home, 1))
        runs["clamscan"].append(run_clamscan(corpus, database, work))
        for threads in CLAMD_THREADS:
            runs[threads].append(run_clamd(corpus, database, work, threads))
    median = lambda results: {key: statistics.median(r[key] for r in results)
                              for key in results[0]}
    least = lambda results: {key: min(r[key] for r in results) for key in results[0]}
    pick = median if os.environ.get("FIGURE", "median") == "median" else least
    ours, clamscan = pick(runs["ours"]), pick(runs["clamscan"])
    recorded = {name: pick(runs[name]) for name in ("record first", "rescan", "rescan 1%")}
    clamd = {threads: pick(runs[threads]) for threads in CLAMD_THREADS}
    print(f"signatures loaded: {ours['signatures']}; "
          f"{'medians' if pick is median else 'least values'} of {rounds} rounds")
    for name, key, field in [("brivantor first scans", "ours", "cold"),
                             ("brivantor first scans, record on", "record first", "cold"),
                             ("brivantor rescans, new process", "rescan", "cold"),
                             ("brivantor rescans after 1% changed", "rescan 1%", "cold"),
                             ("clamscan runs", "clamscan", "total")] + [
                                 (f"clamd MaxThreads {t} runs", t, "total") for t in CLAMD_THREADS]:
        print(f"{name} (s, other load): " +
              ", ".join(f"{r[field]:.2f} ({r['other']:.2f})" for r in runs[key]))

    rate = lambda seconds: files / seconds
    print("other load = processor cores busy with other work on the machine during the run")
    print(f"\n{'peer':44} {'seconds':>8} {'files/s':>9} {'load s':>7} {'peak MiB':>9} "
          f"{'found':>6} {'other load':>10}")
    rows = [("brivantor clamav_scan_directory_cmd (1st)", ours["cold"], ours["load"],
             ours["peak_kib"], ours["infected"], ours["other"]),
            ("brivantor clamav_scan_directory_cmd (2nd)", ours["warm"], None, None, None, None),
            ("brivantor 1st scan, record on", recorded["record first"]["cold"],
             recorded["record first"]["load"], recorded["record first"]["peak_kib"],
             recorded["record first"]["infected"], recorded["record first"]["other"]),
            ("brivantor rescan, new process", recorded["rescan"]["cold"],
             recorded["rescan"]["load"], recorded["rescan"]["peak_kib"],
             recorded["rescan"]["infected"], recorded["rescan"]["other"]),
            ("brivantor rescan, new process (whole run)", recorded["rescan"]["whole"], None,
             None, None, None),
            ("brivantor rescan after 1% changed", recorded["rescan 1%"]["cold"],
             recorded["rescan 1%"]["load"], recorded["rescan 1%"]["peak_kib"],
             recorded["rescan 1%"]["infected"], recorded["rescan 1%"]["other"]),
            ("clamscan -r (whole run)", clamscan["total"], clamscan["load"],
             clamscan["peak_kib"], clamscan["infected"], clamscan["other"]),
            ("clamscan -r (scan only: run - load)", clamscan["total"] - clamscan["load"], None,
             None, None, None)]
    for threads, figures in clamd.items():
        rows.append((f"clamdscan --multiscan, clamd MaxThreads {threads}", figures["total"],
                     figures["load"], figures["peak_kib"], figures["infected"], figures["other"]))
    blank = lambda value, form: "" if value is None else format(value, form)
    for name, seconds, load, peak, found, other in rows:
        print(f"{name:44} {seconds:8.2f} {rate(seconds):9.1f} {blank(load, '7.2f'):>7} "
              f"{blank(None if peak is None else peak / 1024, '9.0f'):>9} "
              f"{blank(found, '.0f'):>6} {blank(other, '10.2f'):>10}")

    best_threads = min(clamd, key=lambda t: clamd[t]["total"])
    best = clamd[best_threads]["total"]
    print(f"\nbrivantor vs clamscan (whole run):      {clamscan['total'] / ours['cold']:.2f}x")
    print(f"brivantor vs clamscan (scan only):      "
          f"{(clamscan['total'] - clamscan['load']) / ours['cold']:.2f}x")
    print(f"brivantor vs best clamd (MaxThreads {best_threads}):  {best / ours['cold']:.2f}x")
    print(f"second scan vs first (clean-file cache): {ours['cold'] / ours['warm']:.2f}x")
    scan_only = clamscan["total"] - clamscan["load"]
    print(f"rescan, new process, vs clamscan (scan only / whole runs): "
          f"{scan_only / recorded['rescan']['cold']:.2f}x / "
          f"{clamscan['total'] / recorded['rescan']['whole']:.2f}x (goal at least 10x)")
    print(f"rescan after 1% changed vs clamscan (scan only / whole runs): "
          f"{scan_only / recorded['rescan 1%']['cold']:.2f}x / "
          f"{clamscan['total'] / recorded['rescan 1%']['whole']:.2f}x")
    print(f"first scan, record on vs off: {recorded['record first']['cold'] / ours['cold']:.3f}x "
          f"the time (goal at most 1.05x)")


if __name__ == "__main__":
    main()

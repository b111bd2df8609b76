#!/usr/bin/env bash
# The downloads guard beside clamd, the engine's daemon that people pair with inotifywait and
# clamdscan, both with the same 100,000-signature database, in one run:
#   - close-to-verdict latency, median of 20, for a clean 10 MB file and for the test virus file
#     (the guard: file closed -> its verdict line; the peer: file closed -> clamdscan --fdpass's
#     answer, which leaves out the watching a script adds);
#   - 10,000 files dropped at once: all scanned, none missed, and how long (the peer: one
#     clamdscan --multiscan --fdpass of the same files);
#   - processor time while idle for 60 s, start time (engine load) and peak memory of both.
# Usage: bench/guard.sh [BUILD_DIR] (after scripts/build); RUNS=20 IDLE_SECONDS=60 BURST=10000.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v clamd >/dev/null && command -v clamdscan >/dev/null ||
  { echo "needs clamd and clamdscan (clamav-daemon, clamdscan)"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/brivantor-guard-bench.XXXXXX")
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
RUNS=${RUNS:-20} IDLE_SECONDS=${IDLE_SECONDS:-60} BURST=${BURST:-10000} \
  python3 - "$build/brivantor" "$work" "$PWD/clamav/database" <<'PY'
import hashlib, json, os, random, shutil, socket, statistics, subprocess, sys, time

program, work, own_database = sys.argv[1:4]
RUNS, IDLE, BURST = int(os.environ["RUNS"]), int(os.environ["IDLE_SECONDS"]), int(os.environ["BURST"])
EICAR = rb"X5O!P%@AP[4\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*"

home, run = f"{work}/home", f"{work}/run"
downloads = f"{home}/Downloads"
database = f"{work}/data/Brivantor/clamav/database"
for folder in (downloads, run, database, f"{work}/staging", f"{work}/peer"):
    os.makedirs(folder, exist_ok=True)
os.chmod(run, 0o700)

# The database of the signature-scan bench: the packaged one plus 50,000 hashes and 50,000 bodies.
for name in os.listdir(own_database):
    shutil.copyfile(f"{own_database}/{name}", f"{database}/{name}")
rng = random.Random(20240601)
with open(f"{database}/bench.hdb", "w") as out:
    for i in range(50_000):
        out.write(f"{rng.randbytes(16).hex()}:{rng.randint(64, 4_000_000)}:Bench.Hash.{i}\n")
with open(f"{database}/bench.ndb", "w") as out:
    for i in range(50_000):
        out.write(f"Bench.Body.{i}:0:*:{rng.randbytes(rng.randint(10, 24)).hex()}\n")

env = {**os.environ, "HOME": home, "XDG_CONFIG_HOME": f"{work}/config", "XDG_DATA_HOME": f"{work}/data",
       "XDG_CACHE_HOME": f"{work}/cache", "XDG_STATE_HOME": f"{work}/state", "XDG_RUNTIME_DIR": run,
       "BRIVANTOR_SCAN_CACHE": "off", "LANG": "C"}
for gone in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"):
    env.pop(gone, None)

def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

def peak_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024

# The guard, started as the session starts it.
started = time.monotonic()
# Read through a pipe, blocking: the reader takes no processor time from the two sides.
guard = subprocess.Popen([program, "guard", "--verbose"], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
def next_line(deadline=None):
    line = guard.stdout.readline()
    if not line:
        raise RuntimeError("the guard ended")
    return json.loads(line)
assert "watching" in next_line()
guard_start = time.monotonic() - started

# The peer: clamd on a local socket with the same database.
sock, conf = f"{work}/clamd.sock", f"{work}/clamd.conf"
with open(conf, "w") as out:
    out.write(f"LocalSocket {sock}\nDatabaseDirectory {database}\nMaxThreads 2\n"
              "DisableCache yes\nForeground yes\nLogFile /dev/null\n")
def ping():
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
            peer.connect(sock); peer.sendall(b"zPING\0"); return peer.recv(16).startswith(b"PONG")
    except OSError:
        return False
started = time.monotonic()
clamd = subprocess.Popen(["clamd", "-c", conf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
while not ping():
    if clamd.poll() is not None: raise RuntimeError("clamd ended")
    time.sleep(0.02)
clamd_start = time.monotonic() - started

def write_closed(path, content):
    with open(path, "wb") as out:
        out.write(content)
    return time.time_ns()

def guard_latency(path, content):
    closed = write_closed(path, content)
    while True:
        row = next_line()
        if row.get("path") == path:
            return (row["at_ns"] - closed) / 1e9, row["verdict"]

def peer_latency(path, content):
    closed = write_closed(path, content)
    result = subprocess.run(["clamdscan", "-c", conf, "--fdpass", "--no-summary", path],
                            capture_output=True)
    verdict = "infected" if result.returncode == 1 else "clean" if result.returncode == 0 else "error"
    return (time.time_ns() - closed) / 1e9, verdict

ten_mb = random.Random(7).randbytes(10 * 1024 * 1024)
rows = []
for label, content in (("clean 10 MB file", ten_mb), ("test virus file", EICAR)):
    ours, theirs = [], []
    for i in range(RUNS):
        # A fresh name and content each time: nothing unchanged is ever rescanned.
        body = content[:-8] + i.to_bytes(8, "little") if len(content) > 1000 else content
        seconds, verdict = guard_latency(f"{downloads}/{label[:5]}-{i}.bin", body)
        assert verdict == ("clean" if len(content) > 1000 else "infected"), verdict
        ours.append(seconds)
        seconds, verdict = peer_latency(f"{work}/peer/{label[:5]}-{i}.bin", body)
        theirs.append(seconds)
        time.sleep(0.05)
    rows.append((label, statistics.median(ours), statistics.median(theirs)))

# A burst: files made elsewhere on the same file system, then moved in at once.
for i in range(BURST):
    with open(f"{work}/staging/b{i}.txt", "wb") as out:
        out.write(f"file {i}\n".encode() * (1 + i % 50))
shutil.copytree(f"{work}/staging", f"{work}/peer-burst")
begun = time.monotonic()
for i in range(BURST):
    os.rename(f"{work}/staging/b{i}.txt", f"{downloads}/b{i}.txt")
seen = set()
while len(seen) < BURST:
    row = next_line(300)
    if "/b" in row.get("path", "") and row["verdict"] == "clean":
        seen.add(row["path"])
burst_ours = time.monotonic() - begun
missed = sum(1 for i in range(BURST) if f"{downloads}/b{i}.txt" not in seen)
begun = time.monotonic()
subprocess.run(["clamdscan", "-c", conf, "--multiscan", "--fdpass", "--no-summary", f"{work}/peer-burst"],
               capture_output=True)
burst_theirs = time.monotonic() - begun

# Idle: both left alone, side by side.
time.sleep(2)
ours_before, theirs_before = cpu_seconds(guard.pid), cpu_seconds(clamd.pid)
time.sleep(IDLE)
idle_ours, idle_theirs = cpu_seconds(guard.pid) - ours_before, cpu_seconds(clamd.pid) - theirs_before
peak_ours, peak_theirs = peak_mib(guard.pid), peak_mib(clamd.pid)
guard.terminate(); clamd.terminate(); guard.wait(); clamd.wait()

def ratio(a, b):
    return f"{a / b:.2f}x" if b > 0 else "n/a"
print(f"{'figure':44} {'brivantor guard':>16} {'clamd+clamdscan':>16} {'guard/peer':>11}")
for label, ours, theirs in rows:
    print(f"{'close to verdict, ' + label + ' (median of ' + str(RUNS) + ')':44} {ours:15.3f}s {theirs:15.3f}s {ratio(ours, theirs):>11}")
print(f"{str(BURST) + ' files at once, all verdicts':44} {burst_ours:15.2f}s {burst_theirs:15.2f}s {ratio(burst_ours, burst_theirs):>11}")
print(f"{'  files missed by the guard':44} {missed:16d}")
print(f"{'processor time idle for ' + str(IDLE) + ' s':44} {idle_ours:15.2f}s {idle_theirs:15.2f}s")
print(f"{'start to watching (engine loaded)':44} {guard_start:15.2f}s {clamd_start:15.2f}s {ratio(guard_start, clamd_start):>11}")
print(f"{'peak memory':44} {peak_ours:13.0f}MiB {peak_theirs:13.0f}MiB {ratio(peak_ours, peak_theirs):>11}")
PY

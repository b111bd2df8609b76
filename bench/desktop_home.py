"""Lays out a home like a real desktop's for the cleaning benchmarks, scaled.

    python3 desktop_home.py HOME TMPDIR SCALE MANIFEST_JSON

At scale 1, about 1 GB in 20,000 files: browser caches (added beside what real browsers already
left there, in the browsers' own layout and names), npm's and pip's caches, thumbnails, the
Trash with its info files, a core file and old files in the private temp folder. Besides the
cleanable files it lays out what a person keeps, so the tools walk a realistic tree. The
manifest names each area's folder with the files and bytes made there.
"""
import configparser
import hashlib
import json
import os
import random
import sys
import time

BLOCK = b"\x5a" * (1 << 20)
OLD = time.time() - 10 * 86400

# area -> (files, megabytes) at scale 1
AREAS = {
    "chromium cache": (8000, 380),
    "firefox cache": (5000, 300),
    "npm cache": (3000, 150),
    "pip cache": (1500, 100),
    "thumbnails": (1000, 20),
    "trash": (400, 50),
    "core file": (1, 30),
    "private temp": (300, 20),
}


def write(path, size, mtime=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        while size > 0:
            out.write(BLOCK[: min(size, len(BLOCK))])
            size -= len(BLOCK)
    if mtime is not None:
        os.utime(path, (mtime, mtime))


def sizes(rng, count, total):
    # Most files small, a few large, as caches are; scaled to the area's total.
    weights = [rng.lognormvariate(0, 1.3) for _ in range(count)]
    scale = total / sum(weights)
    return [max(1, int(w * scale)) for w in weights]


def hex_name(rng, digits):
    return "".join(rng.choice("0123456789abcdef") for _ in range(digits))


def chromium_profiles(home):
    root = os.path.join(home, ".config/chromium")
    state_file = os.path.join(root, "Local State")
    if not os.path.isfile(state_file):
        os.makedirs(os.path.join(root, "Default"), exist_ok=True)
        with open(state_file, "w") as out:
            json.dump({"profile": {"info_cache": {"Default": {"name": "Person 1"}}}}, out)
    with open(state_file) as f:
        return list(json.load(f)["profile"]["info_cache"])


def firefox_profiles(home):
    root = os.path.join(home, ".mozilla/firefox")
    ini = os.path.join(root, "profiles.ini")
    if not os.path.isfile(ini):
        os.makedirs(os.path.join(root, "bench0001.default-release"), exist_ok=True)
        with open(ini, "w") as out:
            out.write("[Profile0]\nName=default-release\nIsRelative=1\n"
                      "Path=bench0001.default-release\nDefault=1\n\n[General]\nStartWithLastProfile=1\nVersion=2\n")
    parser = configparser.ConfigParser()
    parser.read(ini)
    return [parser[s]["Path"] for s in parser.sections() if s.startswith("Profile")]


def area_paths(rng, area, count, home, tmpdir):
    """Yields (path, mtime or None) for each file of an area."""
    cache = os.path.join(home, ".cache")
    if area == "chromium cache":
        profiles = chromium_profiles(home)
        for i in range(count):
            profile = profiles[i % len(profiles)]
            kind = "Cache/Cache_Data" if i % 4 else "Code Cache/js"
            yield os.path.join(cache, "chromium", profile, kind, f"{hex_name(rng, 16)}_0"), None
    elif area == "firefox cache":
        profiles = firefox_profiles(home)
        for i in range(count):
            name = hex_name(rng, 40).upper()
            yield os.path.join(cache, "mozilla/firefox", profiles[i % len(profiles)], "cache2/entries", name), None
    elif area == "npm cache":
        for i in range(count):
            digest = hex_name(rng, 128)
            if i % 3:
                yield os.path.join(home, ".npm/_cacache/content-v2/sha512", digest[:2], digest[2:4], digest[4:]), None
            else:
                yield os.path.join(home, ".npm/_cacache/index-v5", digest[:2], digest[2:4], digest[4:]), None
    elif area == "pip cache":
        for _ in range(count):
            d = hex_name(rng, 56)
            yield os.path.join(cache, "pip/http-v2", d[0], d[1], d[2], d[3], d[4], d + ".body"), None
    elif area == "thumbnails":
        for i in range(count):
            digest = hashlib.md5(f"file:///home/person/Pictures/p{i}.jpg".encode()).hexdigest()
            yield os.path.join(cache, "thumbnails", "large" if i % 5 == 0 else "normal", digest + ".png"), None
    elif area == "trash":
        for i in range(count // 2):
            yield os.path.join(home, ".local/share/Trash/files", f"old report {i}.odt"), None
            yield os.path.join(home, ".local/share/Trash/info", f"old report {i}.odt.trashinfo"), None
    elif area == "core file":
        yield os.path.join(home, "core"), None
    elif area == "private temp":
        for i in range(count):
            yield os.path.join(tmpdir, f"build-{i // 50}", f"part{i}.o"), OLD


def area_folder(area, home, tmpdir):
    return {"chromium cache": os.path.join(home, ".cache/chromium"),
            "firefox cache": os.path.join(home, ".cache/mozilla/firefox"),
            "npm cache": os.path.join(home, ".npm/_cacache"),
            "pip cache": os.path.join(home, ".cache/pip"),
            "thumbnails": os.path.join(home, ".cache/thumbnails"),
            "trash": os.path.join(home, ".local/share/Trash"),
            "core file": os.path.join(home, "core"),
            "private temp": tmpdir}[area]


def trash_info(path, name):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(f"[Trash Info]\nPath=/home/person/Documents/{name}\nDeletionDate=2026-01-01T10:00:00\n")


def kept_files(rng, home, scale):
    # A person's own files, around the caches, that no cleaner may list.
    for i in range(int(2000 * scale)):
        write(os.path.join(home, "Documents", f"project{i // 100}", f"notes{i}.txt"), rng.randint(200, 20000))
    for i in range(int(300 * scale)):
        write(os.path.join(home, ".config", f"app{i // 20}", f"settings{i}.json"), rng.randint(100, 4000))


def main(home, tmpdir, scale, manifest):
    scale = float(scale)
    rng = random.Random(42)
    made = {}
    for area, (files, megabytes) in AREAS.items():
        count = max(1, int(files * scale))
        total = int(megabytes * scale * (1 << 20))
        paths = list(area_paths(rng, area, count, home, tmpdir))
        for (path, mtime), size in zip(paths, sizes(rng, len(paths), total)):
            if path.endswith(".trashinfo"):
                trash_info(path, os.path.basename(path)[: -len(".trashinfo")])
            else:
                write(path, size, mtime)
        made[area] = area_folder(area, home, tmpdir)
    kept_files(rng, home, scale)
    # What each area holds in the end, the real browsers' own files included.
    for area, folder in made.items():
        files = [os.path.join(r, n) for r, _, names in os.walk(folder) for n in names] or [folder]
        files = [f for f in files if os.path.isfile(f) and not os.path.islink(f)]
        made[area] = {"folder": folder, "files": len(files), "bytes": sum(map(os.path.getsize, files))}
    with open(manifest, "w") as out:
        json.dump(made, out, indent=1)
    for area, figures in made.items():
        print(f"{area:15} {figures['files']:7} files {figures['bytes'] / 1e6:9.1f} MB  {figures['folder']}")


if __name__ == "__main__":
    main(*sys.argv[1:])

"""What each side's preview found, area by area of the benchmark's home.

    python3 preview_found.py MANIFEST_JSON OURS_JSON PEER_TEXT

OURS_JSON is `brivantor clean --preview --json`; PEER_TEXT is `bleachbit --preview`'s output,
one "Delete SIZE PATH" line per entry. Both sides are counted alike: each regular file once, at
its own size (BleachBit's own total counts blocks, and some files twice).
"""
import json
import os
import re
import sys


def ours(path):
    with open(path, encoding="utf-8") as f:
        answer = json.load(f)
    return {item["path"]: item["size"] for item in answer["files"]}


def peer(path):
    found, totals = {}, {}
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("Delete "):
                listed = line.split(" ", 2)[2]
                if os.path.isfile(listed) and not os.path.islink(listed):
                    found[listed] = os.path.getsize(listed)
            else:
                match = re.match(r"(Disk space to be recovered|Files to be deleted): (.*)", line)
                if match:
                    totals[match.group(1)] = match.group(2)
    return found, totals


def area_of(path, manifest):
    for area, figures in manifest.items():
        folder = figures["folder"]
        if path == folder or path.startswith(folder.rstrip("/") + "/"):
            return area
    return None


def split(found, manifest):
    by_area = {area: [0, 0] for area in manifest}
    by_area["elsewhere"] = [0, 0]
    for path, size in found.items():
        figures = by_area[area_of(path, manifest) or "elsewhere"]
        figures[0] += 1
        figures[1] += size
    return by_area


def main(manifest_json, ours_json, peer_text):
    with open(manifest_json, encoding="utf-8") as f:
        manifest = json.load(f)
    ours_found = ours(ours_json)
    peer_found, peer_totals = peer(peer_text)
    mine, theirs = split(ours_found, manifest), split(peer_found, manifest)
    print(f"{'area':16} {'made':>20} {'brivantor found':>22} {'bleachbit found':>22}")
    made_total = [0, 0]
    for area in list(manifest) + ["elsewhere"]:
        made = manifest.get(area, {"files": 0, "bytes": 0})
        made_total[0] += made["files"]
        made_total[1] += made["bytes"]
        cells = [f"{n:6} {b / 1e6:9.1f} MB" for n, b in (
            (made["files"], made["bytes"]), mine[area], theirs[area])]
        print(f"{area:16} {cells[0]:>20} {cells[1]:>22} {cells[2]:>22}")
    total = lambda found: f"{len(found):6} {sum(found.values()) / 1e6:9.1f} MB"
    print(f"{'total':16} {made_total[0]:6} {made_total[1] / 1e6:9.1f} MB {total(ours_found):>22} "
          f"{total(peer_found):>22}")
    for side, found in (("brivantor", ours_found), ("bleachbit", peer_found)):
        folders = {}
        for path, size in found.items():
            if area_of(path, manifest) is None:
                folder = os.path.dirname(path)
                folders[folder] = folders.get(folder, 0) + size
        for folder, size in sorted(folders.items(), key=lambda item: -item[1])[:5]:
            print(f"  {side} elsewhere: {size / 1e6:7.1f} MB in {folder}")
    print("bleachbit's own summary: " + ", ".join(f"{k.lower()} {v}" for k, v in peer_totals.items()))


if __name__ == "__main__":
    main(*sys.argv[1:])

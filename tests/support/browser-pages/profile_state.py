"""What a browser profile holds for a person, recorded before a clean and compared after it.

    python3 profile_state.py record PROFILES_TSV STATE_JSON   (fails when a cache is empty)
    python3 profile_state.py compare BEFORE_JSON AFTER_JSON   (fails on any loss or cache left)
    python3 profile_state.py reopened BEFORE_JSON PROFILES_TSV (fails when a browser, started
        again, lost history, cookies or bookmarks: it may add rows, never drop one)

PROFILES_TSV has one line per profile: who, kind (chromium or firefox), profile folder, cache
folder. Databases are read from copies (with their write-ahead logs), so recording never
touches a profile.
"""
import hashlib
import json
import os
import shutil
import sqlite3
import sys
import tempfile

# kind -> caches (name -> "profile" or "cache" folder it lies in), stores kept byte for byte,
# databases kept row for row (file -> tables).
KINDS = {
    "chromium": {
        "caches": {"Cache": "cache", "Code Cache": "cache", "GPUCache": "profile"},
        "stores": ["Local Storage", "IndexedDB", "Service Worker", "Bookmarks", "Bookmarks.bak"],
        "databases": {"History": ["urls", "visits"], "Cookies": ["cookies"], "Login Data": ["logins"]},
        "bookmarks": "Bookmarks",
    },
    "firefox": {
        "caches": {"cache2": "cache"},
        "stores": ["storage/default", "serviceworker.txt"],
        "databases": {"places.sqlite": ["moz_places", "moz_historyvisits", "moz_bookmarks"],
                      "cookies.sqlite": ["moz_cookies"], "logins.db": ["loginsL"]},
    },
}


def files_below(path):
    if os.path.isfile(path) and not os.path.islink(path):
        return [path]
    found = []
    for root, _, names in os.walk(path):
        found += [os.path.join(root, n) for n in names if os.path.isfile(os.path.join(root, n))]
    return found


def digests(path):
    result = {}
    for name in files_below(path):
        with open(name, "rb") as f:
            result[os.path.relpath(name, os.path.dirname(path))] = hashlib.sha256(f.read()).hexdigest()
    return result


def row_counts(path, tables):
    if not os.path.isfile(path):
        return {table: None for table in tables}
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "db")
        for suffix in ("", "-wal", "-journal"):
            if os.path.isfile(path + suffix):
                shutil.copyfile(path + suffix, copy + suffix)
        with sqlite3.connect(copy) as db:
            return {t: db.execute(f'SELECT count(*) FROM "{t}"').fetchone()[0] for t in tables}


def record_profile(kind, profile, cache):
    rules = KINDS[kind]
    folders = {"profile": profile, "cache": cache}
    return {
        "caches": {name: len(files_below(os.path.join(folders[where], name)))
                   for name, where in rules["caches"].items()},
        "stores": {name: digests(os.path.join(profile, name)) for name in rules["stores"]},
        "databases": {name: row_counts(os.path.join(profile, name), tables)
                      for name, tables in rules["databases"].items()},
    }


def record(profiles_tsv, out):
    state, problems = {}, []
    with open(profiles_tsv, encoding="utf-8") as lines:
        for line in lines:
            who, kind, profile, cache = line.rstrip("\n").split("\t")
            state[who] = record_profile(kind, profile, cache)
            problems += [f"{who}: {name} holds no file" for name, n in state[who]["caches"].items() if not n]
            problems += [f"{who}: {name} is missing" for name, files in state[who]["stores"].items() if not files]
            problems += [f"{who}: {db} has no table {t}" for db, counts in state[who]["databases"].items()
                         for t, n in counts.items() if n is None]
    with open(out, "w", encoding="utf-8") as f:
        json.dump(state, f, indent=1)
    for who, profile in state.items():
        print(f"{who}: caches {profile['caches']}, rows "
              f"{ {t: n for counts in profile['databases'].values() for t, n in counts.items()} }")
    for problem in problems:
        print("  NOT READY:", problem)
    return not problems


def losses(before, after):
    found = []
    for name, count in after["caches"].items():
        if count:
            found.append(f"{name}: {count} of {before['caches'][name]} files left")
    for name, files in before["stores"].items():
        now = after["stores"][name]
        gone = sorted(set(files) - set(now))
        changed = sorted(p for p in files if p in now and now[p] != files[p])
        added = sorted(set(now) - set(files))
        for label, paths in (("deleted", gone), ("changed", changed), ("added", added)):
            if paths:
                shown = ", ".join(paths[:6]) + (f" and {len(paths) - 6} more" if len(paths) > 6 else "")
                found.append(f"{name}: {len(paths)} of {len(files)} files {label}: {shown}")
    for db, counts in before["databases"].items():
        for table, count in counts.items():
            if after["databases"][db][table] != count:
                found.append(f"{db}: {table} held {count} rows, now {after['databases'][db][table]}")
    return found


def compare(before_json, after_json):
    with open(before_json, encoding="utf-8") as f:
        before = json.load(f)
    with open(after_json, encoding="utf-8") as f:
        after = json.load(f)
    ok = True
    for who in before:
        found = losses(before[who], after[who])
        print(f"{who}: " + ("caches emptied, everything else intact" if not found else "LOST"))
        for line in found:
            print("  " + line)
        ok = ok and not found
    return ok


# The saved logins are left out: their secrets are placeholders, which a browser may drop.
LOGIN_TABLES = {"logins", "loginsL"}
KEPT_TITLE = "Kept page"


def reopened(before_json, profiles_tsv):
    with open(before_json, encoding="utf-8") as f:
        before = json.load(f)
    ok = True
    with open(profiles_tsv, encoding="utf-8") as lines:
        for line in lines:
            who, kind, profile, cache = line.rstrip("\n").split("\t")
            now = record_profile(kind, profile, cache)
            found = [f"{db}: {table} held {count} rows, now {now['databases'][db][table]}"
                     for db, counts in before[who]["databases"].items()
                     for table, count in counts.items()
                     if table not in LOGIN_TABLES and (now["databases"][db][table] or 0) < count]
            bookmarks = KINDS[kind].get("bookmarks")
            if bookmarks:
                with open(os.path.join(profile, bookmarks), encoding="utf-8") as f:
                    if KEPT_TITLE not in f.read():
                        found.append(f"{bookmarks}: the bookmark is gone")
            print(f"{who}: started again, " + ("history, cookies and bookmarks kept"
                                               if not found else "LOST: " + "; ".join(found)))
            ok = ok and not found
    return ok


if __name__ == "__main__":
    action = {"record": record, "compare": compare, "reopened": reopened}[sys.argv[1]]
    sys.exit(0 if action(*sys.argv[2:]) else 1)

"""Reads tests/cleaner/cases/linux_home.json against the shipped Linux definitions as
docs/cleaners.md describes them, so the table and the definitions cannot drift apart: each path
marked taken is reached by a definition or by the generic rules, and each path kept is reached by
neither. The engine's own test builds the same table into a home and runs the real thing."""
import configparser
import fnmatch
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1])
CLEANERS = ROOT / "data" / "cleaners"
CASES_FILE = ROOT / "tests" / "cleaner" / "cases" / "linux_home.json"

# The fixture's home: the XDG folders at their defaults; the shared temp folders are elsewhere.
VARIABLES = {"HOME": "", "XDG_CACHE_HOME": ".cache", "XDG_CONFIG_HOME": ".config",
             "XDG_DATA_HOME": ".local/share", "XDG_STATE_HOME": ".local/state"}
CLEANABLE_EXTENSIONS = (".tmp", ".temp", ".cache", ".bak", ".old", ".log")
CLEANABLE_WORD = re.compile(r"(cache|temp|tmp)(?![a-z\x80-\uffff])")
PROTECTED_FRAGMENTS = (".app/", "system", "kernel", "library/preferences",
                       "library/application support", ".framework", "bin/", "sbin/", "usr/bin",
                       "usr/sbin")
LOG_NAME = re.compile(r".*\.log(\.[0-9]+|\.gz|\.old)?$")

failures = []


def fail(text):
    failures.append(text)


def split(path):
    return [c for c in path.split("/") if c]


def expand(path, profile_variables=None):
    name, _, rest = path[1:].partition("/")
    if profile_variables is not None and name in profile_variables:
        base = profile_variables[name]
    elif name in VARIABLES:
        base = VARIABLES[name]
    else:
        return None
    return split(base) + split(rest)


def component_matches(name, pattern):
    if name.startswith(".") and not pattern.startswith("."):
        return False
    return fnmatch.fnmatchcase(name, pattern)


def below(parts, folder):
    """The components of `parts` below `folder`, or None when `parts` is not at or below it."""
    if len(parts) < len(folder):
        return None
    if all(component_matches(p, f) for p, f in zip(parts, folder)):
        return parts[len(folder):]
    return None


def load_cases():
    cases = json.loads(CASES_FILE.read_text(encoding="utf-8"))
    seen = set()
    for case in cases:
        keys = set(case)
        if not {"path", "taken", "why"} <= keys <= {"path", "taken", "why", "content", "age_hours",
                                                    "owner"}:
            fail(f"case {case}: keys must be path, taken, why and maybe content, age_hours, owner")
            continue
        parts = case["path"].split("/")
        if case["path"].startswith("/") or any(p in ("", ".", "..") for p in parts):
            fail(f"case {case['path']}: not a plain path below the home")
        if not isinstance(case["taken"], bool) or not str(case["why"]).strip():
            fail(f"case {case['path']}: taken must be true or false, and why must say why")
        if case["path"] in seen:
            fail(f"case {case['path']}: listed twice")
        seen.add(case["path"])
    for path in seen:
        for other in seen:
            if other.startswith(path + "/"):
                fail(f"case {path}: a file cannot also be the folder of {other}")
    return cases


def content_of(cases, parts):
    for case in cases:
        if split(case["path"]) == parts:
            return case.get("content")
    return None


def discover(profile, cases):
    """Each profile found in the fixture: (its folder, its cache folder)."""
    root = expand(profile["root"])
    cache_root = expand(profile.get("cache_root", profile["root"]))
    names = []
    if profile["kind"] == "firefox_profiles_ini":
        text = content_of(cases, root + ["profiles.ini"])
        if text:
            ini = configparser.ConfigParser(interpolation=None)
            ini.read_string(text)
            for section in ini.sections():
                if section.startswith("Profile") and ini[section].get("IsRelative") == "1":
                    names.append(split(ini[section].get("Path", "")))
    elif profile["kind"] == "chromium_local_state":
        text = content_of(cases, root + ["Local State"])
        if text:
            keys = json.loads(text).get("profile", {}).get("info_cache", {})
            names = [[k] for k in keys if "/" not in k and k not in ("", ".", "..")]
    else:
        for case in cases:
            rest = below(split(case["path"]), root)
            if rest and len(rest) > 1 and fnmatch.fnmatchcase(rest[0], profile["match"]):
                names.append([rest[0]])
    return [(root + n, cache_root + n, root) for n in names if n and ".." not in n]


def place_folders(definition, place, cases):
    """The place's path for each profile (once when it uses no profile variable)."""
    if not place["path"].startswith("$PROFILE"):
        folder = expand(place["path"])
        return [folder] if folder is not None else []
    folders = []
    for profile in definition.get("profiles", []):
        for folder, cache_folder, root in discover(profile, cases):
            variables = {"PROFILE": "/".join(folder), "PROFILE_CACHE": "/".join(cache_folder),
                         "PROFILE_ROOT": "/".join(root)}
            folders.append(expand(place["path"], variables))
    return folders


# The fixture's files are three days old unless a case gives its age, as the engine's test lays
# them out.
FIXTURE_AGE_HOURS = 72


def place_takes(place, rest, never, case):
    if any(component_matches(c, n) for c in rest for n in never):
        return False
    if case.get("age_hours", FIXTURE_AGE_HOURS) < place.get("min_age_hours", 0):
        return False
    if place.get("own_files_only") and case.get("owner") == "other":
        return False
    take, name = place["take"], rest[-1] if rest else None
    if take == "every_file":
        return True
    if take == "trash":
        return len(rest) >= 2 and rest[0] in ("files", "info")
    if "depth" in place and len(rest) > place["depth"]:
        return False
    if take == "logs":
        return name is not None and LOG_NAME.match(name) is not None
    return name is not None and any(component_matches(name, n) for n in place["names"])


def generic_takes(parts, path):
    """The older name rules over the cache and configuration homes, and logs in the state home."""
    name, text = parts[-1], "/" + path
    lower = text.lower()
    if parts[0] in (".cache", ".config"):
        if not any(f in lower for f in PROTECTED_FRAGMENTS):
            if name.endswith(CLEANABLE_EXTENSIONS) or CLEANABLE_WORD.search(lower):
                return True
    if parts[0] in (".cache", ".config") or parts[:2] == [".local", "state"]:
        if path.endswith(".log") and "system" not in name and "kernel" not in name:
            return True
    return False


def main():
    cases = load_cases()
    definitions = [json.loads(p.read_text(encoding="utf-8"))
                   for p in sorted((CLEANERS / "linux").glob("*.json"))]
    protected = json.loads((CLEANERS / "protected.json").read_text(encoding="utf-8"))
    protected_folders = [f for f in (expand(p) for p in protected["folders"]) if f is not None]
    every_never = [n for d in definitions for n in d.get("never", [])] + protected["names"]

    named = []  # folders the generic rules stay out of
    reaches = []  # (row name, place, its folder, the definition's never list)
    for definition in definitions:
        for profile in definition.get("profiles", []):
            named += [expand(profile["root"]), expand(profile.get("cache_root", profile["root"]))]
        for row in definition["rows"]:
            for place in row.get("places", []):
                folders = place_folders(definition, place, cases)
                if place["take"] != "names":
                    named += folders
                reaches += [(f"{definition['id']}.{row['id']}", place, folder,
                             definition.get("never", [])) for folder in folders]

    for case in cases:
        parts = split(case["path"])
        if any(below(parts, folder) is not None for folder in protected_folders):
            reached_by = None
        else:
            reached_by = next((row for row, place, folder, never in reaches
                               if (rest := below(parts, folder)) is not None
                               and place_takes(place, rest, never, case)), None)
            if reached_by is None:
                kept = (any(below(parts, folder) is not None for folder in named)
                        or any(component_matches(c, n) for c in parts for n in every_never))
                if not kept and generic_takes(parts, case["path"]):
                    reached_by = "the generic rules"
        if case["taken"] and reached_by is None:
            fail(f"{case['path']}: marked taken, but nothing takes it ({case['why']})")
        if not case["taken"] and reached_by is not None:
            fail(f"{case['path']}: marked kept, but {reached_by} takes it ({case['why']})")

    for text in failures:
        print("FAIL:", text)
    if failures:
        sys.exit(1)
    print(f"linux home cases: {len(cases)} paths agree with the definitions")


main()

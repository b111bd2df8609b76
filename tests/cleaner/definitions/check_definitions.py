"""Checks the shipped cleaner definitions: the schema, the rules the schema cannot say, and that the
schema refuses what it must (a table of broken definitions)."""
import copy
import fnmatch
import json
import pathlib
import sys

import jsonschema

ROOT = pathlib.Path(sys.argv[1])
CLEANERS = ROOT / "data" / "cleaners"
SCHEMA = json.loads((CLEANERS / "schema.json").read_text(encoding="utf-8"))
jsonschema.Draft202012Validator.check_schema(SCHEMA)
DEFINITION = jsonschema.Draft202012Validator(SCHEMA)
PROTECTED = jsonschema.Draft202012Validator(
    {"$schema": SCHEMA["$schema"], "$defs": SCHEMA["$defs"], "$ref": "#/$defs/protected"})

PLATFORM_VARIABLES = {
    "linux": {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "TMP",
              "VAR_TMP"},
    "windows": {"HOME", "LOCALAPPDATA", "APPDATA", "TEMP"},
}
PROFILE_VARIABLES = {"PROFILE", "PROFILE_CACHE", "PROFILE_ROOT"}

failures = []


def fail(text):
    failures.append(text)


def variable(path):
    return path[1:].split("/", 1)[0]


def components(path):
    return path.split("/")


def places(definition):
    for row in definition["rows"]:
        for place in row.get("places", []):
            yield row, place


def concrete_paths(definition, place):
    """The place with its profile variable replaced by each profile source's folder; a profile's
    own folder name stays a `*`."""
    path = place["path"]
    name = variable(path)
    if name not in PROFILE_VARIABLES:
        return [path]
    rest = path[len(name) + 1:]
    found = []
    for profile in definition.get("profiles", []):
        root = profile["root"]
        if name == "PROFILE_ROOT":
            found.append(root + rest)
        elif name == "PROFILE":
            found.append(root + "/*" + rest)
        else:
            found.append(profile.get("cache_root", root) + "/*" + rest)
    return found


def lies_inside(path, folder, fold_case):
    """Whether some expansion of `path` is `folder` or lies below it."""
    inner, outer = components(path), components(folder)
    if len(inner) < len(outer):
        return False
    for a, b in zip(inner, outer):
        if fold_case:
            a, b = a.lower(), b.lower()
        if not (fnmatch.fnmatchcase(a, b) or fnmatch.fnmatchcase(b, a)):
            return False
    return True


def named_by(component, names, fold_case):
    if fold_case:
        component, names = component.lower(), [n.lower() for n in names]
    return any(fnmatch.fnmatchcase(component, n) for n in names)


def load(path):
    try:
        return json.loads(path.read_text(encoding="utf-8"))
    except (OSError, ValueError) as error:
        fail(f"{path}: not JSON: {error}")
        return None


def check_platform(platform, definitions):
    fold_case = platform == "windows"
    ids = {}
    for path, definition in definitions:
        if definition["id"] != path.stem:
            fail(f"{path}: id {definition['id']!r} differs from the file name")
        if definition["id"] in ids:
            fail(f"{path}: id {definition['id']!r} also in {ids[definition['id']]}")
        ids[definition["id"]] = path
        row_ids = [row["id"] for row in definition["rows"]]
        if len(row_ids) != len(set(row_ids)):
            fail(f"{path}: two rows share an id")
        roots = [p[k] for p in definition.get("profiles", []) for k in ("root", "cache_root") if k in p]
        for row, place in places(definition):
            name = variable(place["path"])
            if name in PROFILE_VARIABLES and not definition.get("profiles"):
                fail(f"{path}: {place['path']} needs profiles the definition does not have")
            elif name not in PROFILE_VARIABLES and name not in PLATFORM_VARIABLES[platform]:
                fail(f"{path}: {place['path']} uses ${name}, unknown on {platform}")
        for root in roots:
            if variable(root) not in PLATFORM_VARIABLES[platform]:
                fail(f"{path}: profile folder {root} uses a variable unknown on {platform}")
    return fold_case


def check_overlaps(platform, definitions, protected_folders, fold_case):
    """No place lies in a folder some definition keeps (its never list) or in a protected folder."""
    never = [(path, d.get("never", [])) for path, d in definitions]
    for path, definition in definitions:
        for row, place in places(definition):
            for concrete in concrete_paths(definition, place):
                parts = components(concrete)[1:]
                for owner, names in never:
                    kept = [c for c in parts if named_by(c, names, fold_case)]
                    if kept:
                        fail(f"{path}: {place['path']} lies in {kept[0]!r}, which {owner.name} never takes")
                for folder in protected_folders:
                    if lies_inside(concrete, folder, fold_case):
                        fail(f"{path}: {place['path']} lies in the protected folder {folder}")


def check_shipped():
    protected = load(CLEANERS / "protected.json")
    for error in PROTECTED.iter_errors(protected):
        fail(f"protected.json: {error.message}")
    total = 0
    for platform in PLATFORM_VARIABLES:
        definitions = []
        for path in sorted((CLEANERS / platform).glob("*.json")):
            definition = load(path)
            if definition is None:
                continue
            errors = [e.message for e in DEFINITION.iter_errors(definition)]
            for message in errors:
                fail(f"{path}: {message}")
            if not errors:
                definitions.append((path, definition))
        if not definitions:
            fail(f"no definitions for {platform}")
        fold_case = check_platform(platform, definitions)
        folders = protected["folders"] if platform == "linux" else []
        check_overlaps(platform, definitions, folders, fold_case)
        total += len(definitions)
    return total


VALID = {
    "id": "sample",
    "label": {"fr": "Exemple", "en": "Sample"},
    "group": "desktop",
    "category": "cache",
    "rows": [{"id": "cache", "label": {"fr": "Cache", "en": "Cache"},
              "places": [{"path": "$XDG_CACHE_HOME/sample", "take": "every_file"}]}],
}


def place_path(value):
    return lambda d: d["rows"][0]["places"][0].__setitem__("path", value)


BROKEN = [
    ("unknown key", lambda d: d.__setitem__("color", "red")),
    ("unknown key in a place", lambda d: d["rows"][0]["places"][0].__setitem__("follow_links", True)),
    ("path climbing out with ..", place_path("$XDG_CACHE_HOME/../.ssh")),
    ("path with a . component", place_path("$XDG_CACHE_HOME/./sample")),
    ("path with an empty component", place_path("$XDG_CACHE_HOME//sample")),
    ("path ending in a slash", place_path("$XDG_CACHE_HOME/sample/")),
    ("path without a variable", place_path("/home/user/.cache/sample")),
    ("path with an unknown variable", place_path("$SYSTEMROOT/Temp")),
    ("relative path", place_path("sample/cache")),
    ("bad group", lambda d: d.__setitem__("group", "games")),
    ("bad category", lambda d: d.__setitem__("category", "junk")),
    ("id with capitals", lambda d: d.__setitem__("id", "Sample")),
    ("id too long", lambda d: d.__setitem__("id", "a" * 41)),
    ("label without French", lambda d: d["label"].pop("fr")),
    ("blank English label", lambda d: d["label"].__setitem__("en", "  ")),
    ("label too long", lambda d: d["label"].__setitem__("fr", "x" * 81)),
    ("no rows", lambda d: d.__setitem__("rows", [])),
    ("row without places or tool", lambda d: d["rows"][0].pop("places")),
    ("row with empty places", lambda d: d["rows"][0].__setitem__("places", [])),
    ("tool that the core does not know", lambda d: d["rows"][0].update(places=[], tool="rm_rf")),
    ("tool beside places", lambda d: d["rows"][0].__setitem__("tool", "pnpm_store_prune")),
    ("bad take", lambda d: d["rows"][0]["places"][0].__setitem__("take", "everything")),
    ("names take without names", lambda d: d["rows"][0]["places"][0].__setitem__("take", "names")),
    ("names on an every_file place", lambda d: d["rows"][0]["places"][0].__setitem__("names", ["core"])),
    ("never entry holding a slash", lambda d: d.__setitem__("never", ["Default/Cookies"])),
    ("never entry ..", lambda d: d.__setitem__("never", [".."])),
    ("profile root using a profile variable",
     lambda d: d.__setitem__("profiles", [{"kind": "folders", "root": "$PROFILE/x", "match": "*"}])),
    ("unknown profile kind",
     lambda d: d.__setitem__("profiles", [{"kind": "registry", "root": "$HOME/x", "cache_root": "$HOME/y"}])),
    ("folders profile without match",
     lambda d: d.__setitem__("profiles", [{"kind": "folders", "root": "$HOME/.app"}])),
    ("needs_root as text", lambda d: d.__setitem__("needs_root", "no")),
    ("negative age", lambda d: d["rows"][0]["places"][0].__setitem__("min_age_hours", -1)),
    ("shared temp folder taken whoever owns its files",
     lambda d: d["rows"][0]["places"][0].update(path="$TMP", min_age_hours=24)),
    ("shared temp folder taken however fresh its files",
     lambda d: d["rows"][0]["places"][0].update(path="$VAR_TMP", own_files_only=True)),
    ("shared temp folder taken after an hour",
     lambda d: d["rows"][0]["places"][0].update(path="$TMP/x", own_files_only=True, min_age_hours=1)),
]


def check_schema_refuses():
    if list(DEFINITION.iter_errors(VALID)):
        fail("the sample definition the broken cases start from is refused")
    for what, breaks in BROKEN:
        definition = copy.deepcopy(VALID)
        breaks(definition)
        if DEFINITION.is_valid(definition):
            fail(f"the schema accepts a definition with a {what}")
    for what, protected in [("unknown key", {"folders": [], "names": [], "files": []}),
                            ("folder without a variable", {"folders": ["/etc"], "names": []}),
                            ("name with a slash", {"folders": [], "names": ["a/b"]})]:
        if PROTECTED.is_valid(protected):
            fail(f"the protected list's schema accepts a {what}")


count = check_shipped()
check_schema_refuses()
for text in failures:
    print("FAIL:", text)
if failures:
    sys.exit(1)
print(f"cleaner definitions: {count} definitions, {len(BROKEN)} broken ones refused")

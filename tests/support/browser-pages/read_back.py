"""Checks what each browser's read-back page reported after the clean.

    python3 read_back.py REPORTS_JSONL ORIGIN WHO...
"""
import json
import sys

EXPECTED = {"local": "local-42", "indexed": "indexed-42", "cached": "cached-42",
            "worker_answer": "worker-42"}


def problems_of(report, origin):
    found = [f"{key} is {report.get(key)!r}, not {value!r}"
             for key, value in EXPECTED.items() if report.get(key) != value]
    if "kept=cookie-42" not in (report.get("cookie") or "").split("; "):
        found.append(f"cookie is {report.get('cookie')!r}")
    if origin + "/" not in (report.get("workers") or []):
        found.append(f"service workers are {report.get('workers')!r}")
    if "error" in report:
        found.append(f"the page failed: {report['error']}")
    return found


def main(reports_file, origin, *everyone):
    reports = {}
    with open(reports_file, encoding="utf-8") as lines:
        for line in lines:
            entry = json.loads(line)
            if entry["phase"] == "read":
                reports[entry["who"]] = entry["data"]
    ok = True
    for who in everyone:
        found = problems_of(reports[who], origin) if who in reports else ["no report"]
        print(f"{who}: read back " + ("cookie, localStorage, IndexedDB, service worker and its cache"
                                      if not found else "LOST: " + "; ".join(found)))
        ok = ok and not found
    return ok


if __name__ == "__main__":
    sys.exit(0 if main(*sys.argv[1:]) else 1)

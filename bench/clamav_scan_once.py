#!/usr/bin/env python3
"""One whole brivantor process: initialize_clamav_cmd on DATABASE, then one non-smart recursive
clamav_scan_directory_cmd of CORPUS, through `brivantor stdio` (the calls are sent one after the
other, as the scan needs the loaded engine). For timing the program from outside beside
`clamscan -r -d DATABASE CORPUS`. Prints the number of infected files found.

usage: bench/clamav_scan_once.py BRIVANTOR DATABASE CORPUS
"""
import json
import subprocess
import sys

program, database, corpus = sys.argv[1:4]
session = subprocess.Popen([program, "stdio"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)


def call(ident, cmd, args):
    session.stdin.write(json.dumps({"id": ident, "cmd": cmd, "args": args}) + "\n")
    session.stdin.flush()
    while True:
        line = json.loads(session.stdout.readline())
        if line.get("id") == ident:
            if "error" in line:
                sys.exit(f"{cmd}: {line['error']}")
            return line["ok"]


call(1, "initialize_clamav_cmd", {"databasePath": database})
found = call(2, "clamav_scan_directory_cmd",
             {"rootPath": corpus, "recursive": True, "maxFiles": 10_000_000, "smartScan": False})
session.stdin.close()
session.wait()
print(f"infected: {sum(1 for record in found if record['is_infected'])}")

#!/usr/bin/env python3
"""A stand-in for the cloud virus-scanning service, for tests. Listens on 127.0.0.1 only.

Usage: scan_service.py FOLDER
Prints "PORT PID" once listening. Each request is described in FOLDER/request.json (path, the
Apikey header, and per multipart part its headers, size and content when small); the answer is
FOLDER/answer.json as it stands (status in FOLDER/status, default 200).
"""
import hashlib
import http.server
import json
import os
import sys

FOLDER = sys.argv[1]
SMALL = 1 << 16


def parse_parts(body, content_type):
    boundary = content_type.split("boundary=", 1)[1].strip('"').encode()
    parts = []
    for chunk in body.split(b"--" + boundary)[1:]:
        if chunk.startswith(b"--"):
            break
        head, _, content = chunk[2:].partition(b"\r\n\r\n")
        content = content[:-2]  # the line end before the next boundary
        headers = [line.decode("utf-8", "replace") for line in head.split(b"\r\n")]
        parts.append({"headers": headers, "size": len(content),
                      "content": content.decode("utf-8", "replace")})
    return parts


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        record = {"path": self.path, "apikey": self.headers.get("Apikey"),
                  "content_type": self.headers.get("Content-Type", ""), "length": length}
        if length <= SMALL:
            record["parts"] = parse_parts(self.rfile.read(length), record["content_type"])
        else:
            # Large uploads are only counted, so the test measures the client's memory alone.
            left, digest = length, hashlib.sha256()
            while left > 0:
                block = self.rfile.read(min(left, 1 << 20))
                if not block:
                    break
                digest.update(block)
                left -= len(block)
            record["received"] = length - left
        with open(os.path.join(FOLDER, "request.json"), "w") as out:
            json.dump(record, out)
        answer = b""
        status = 200
        if os.path.exists(os.path.join(FOLDER, "answer.json")):
            with open(os.path.join(FOLDER, "answer.json"), "rb") as source:
                answer = source.read()
        if os.path.exists(os.path.join(FOLDER, "status")):
            with open(os.path.join(FOLDER, "status")) as source:
                status = int(source.read())
        # FOLDER/cut_short: the answer promises more bytes than it sends, then the line closes.
        promised = len(answer)
        if os.path.exists(os.path.join(FOLDER, "cut_short")):
            promised += 100
            self.close_connection = True
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(promised))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], os.getpid(), flush=True)
server.serve_forever()

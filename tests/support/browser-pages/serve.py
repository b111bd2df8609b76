"""The web site the real-browser tests visit, on 127.0.0.1 only.

Serves this folder's pages, makes the scripts and images that fill the browsers' caches
(/asset/NAME.js, /asset/NAME.png, cacheable for a day), and appends each report a page posts
to /report?who=...&phase=... as one JSON line to REPORT_FILE. The chosen port goes to
PORT_FILE once the socket listens.

    python3 serve.py PORT_FILE REPORT_FILE
"""
import http.server
import json
import os
import random
import struct
import sys
import urllib.parse
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ASSET_SCRIPT_FUNCTIONS = 600
IMAGE_SIDE = 48


def script_body(name):
    seed = sum(map(ord, name))
    lines = [
        f"function f{name}_{i}(a,b){{var s={seed};for(var k=0;k<a;k++){{s+=k*b+{i}}}return s}}"
        for i in range(ASSET_SCRIPT_FUNCTIONS)
    ]
    lines.append(f"self.assetsLoaded=(self.assetsLoaded||0)+1;f{name}_1(3,4);")
    return "\n".join(lines).encode()


def png_body(name):
    # Noise does not compress, so each image weighs about its raw size in the cache.
    rng = random.Random(name)
    rows = b"".join(b"\0" + rng.randbytes(IMAGE_SIDE * 3) for _ in range(IMAGE_SIDE))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", IMAGE_SIDE, IMAGE_SIDE, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=HERE, **kwargs)

    def log_message(self, *args):
        pass

    def end_headers(self):
        if self.path.endswith(".html") or self.path.endswith("sw.js"):
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/asset/"):
            name, kind = os.path.splitext(os.path.basename(path))
            if name.isalnum() and kind in (".js", ".png"):
                body = script_body(name) if kind == ".js" else png_body(name)
                self.send_response(200)
                self.send_header("Content-Type", "text/javascript" if kind == ".js" else "image/png")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "public, max-age=86400")
                self.end_headers()
                self.wfile.write(body)
                return
        super().do_GET()

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path != "/report":
            self.send_error(404)
            return
        query = dict(urllib.parse.parse_qsl(url.query))
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        try:
            data = json.loads(body or b"{}")
        except ValueError:
            data = {"unreadable": body.decode("utf-8", "replace")}
        line = json.dumps({"who": query.get("who", ""), "phase": query.get("phase", ""), "data": data})
        with open(REPORT_FILE, "a", encoding="utf-8") as out:
            out.write(line + "\n")
        self.send_response(204)
        self.end_headers()


if __name__ == "__main__":
    PORT_FILE, REPORT_FILE = sys.argv[1], sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    with open(PORT_FILE + ".part", "w") as out:
        out.write(str(server.server_address[1]))
    os.rename(PORT_FILE + ".part", PORT_FILE)
    server.serve_forever()

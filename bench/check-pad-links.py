#!/usr/bin/env python3
"""Times `quellix --check-pad` on a real PAD file (tests/data/pad/pad-4.0.xml) whose eight links
are served on this machine: the primary, secondary and two additional downloads, the icon, the
screenshot, the information page and the company's site, over three hosts (127.0.0.1 to
127.0.0.3). With --hang, one of them (the second additional download) never answers.

Usage: bench/check-pad-links.py QUELLIX [--hang] [--runs N]
Prints the check's output of the first run and the median, fastest and slowest wall time.
"""
import argparse
import http.server
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZE = 3145728  # File_Size_Bytes of the sample


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + b"\x80\x40\x20" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


ICON = png(32, 32)
SHOT = png(640, 480)
hang = threading.Event()
asked = []  # (method, host, path) of every request


class Handler(http.server.BaseHTTPRequestHandler):
    pad = b""

    def log_message(self, *args):
        pass

    def answer(self, body_wanted):
        path = self.path
        asked.append((self.command, self.headers.get("Host", ""), path))
        if path.endswith("/hang.zip") and hang.is_set():
            time.sleep(60)
            return
        if path.endswith(".zip"):
            self.send_response(200)
            self.send_header("Content-Type", "application/zip")
            self.send_header("Content-Length", str(SIZE))
            self.end_headers()
            return  # HEAD only: the check reads nothing of a file
        body, kind = {
            "/pad/framerenamer.xml": (self.pad, "text/xml"),
            "/framerenamer/icon.png": (ICON, "image/png"),
            "/framerenamer/shot.png": (SHOT, "image/png"),
        }.get(path, (b"<html><body>Frame Renamer</body></html>", "text/html"))
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body_wanted:
            self.wfile.write(body)

    def do_GET(self):
        self.answer(True)

    def do_HEAD(self):
        self.answer(False)


def serve(host):
    server = http.server.ThreadingHTTPServer((host, 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return "http://%s:%d" % (host, server.server_address[1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("quellix")
    parser.add_argument("--hang", action="store_true")
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    if options.hang:
        hang.set()
    one, two, three = serve("127.0.0.1"), serve("127.0.0.2"), serve("127.0.0.3")
    with open(os.path.join(ROOT, "tests/data/pad/pad-4.0.xml"), encoding="utf-8") as f:
        pad = f.read().replace("https://kestrelbyte.example", one)
    pad = pad.replace("<Secondary_Download_URL/>",
                      "<Secondary_Download_URL>%s/dl/framerenamer-mirror.zip</Secondary_Download_URL>"
                      "<Additional_Download_URL_1>%s/dl/framerenamer.zip</Additional_Download_URL_1>"
                      "<Additional_Download_URL_2>%s/dl/hang.zip</Additional_Download_URL_2>" % (two, two, three))
    Handler.pad = pad.encode("utf-8")
    times = []
    with tempfile.TemporaryDirectory() as data:
        for run in range(options.runs):
            start = time.monotonic()
            done = subprocess.run([options.quellix, "--check-pad", one + "/pad/framerenamer.xml", "--data-dir", data],
                                  capture_output=True, text=True)
            times.append(time.monotonic() - start)
            if run == 0:
                sys.stdout.write(done.stdout)
                print("%d requests in the first run: %s" % (len(asked), ", ".join(
                    "%s %s" % (method, path) for method, _, path in asked)))
    print("%d runs: median %.2f s, fastest %.2f s, slowest %.2f s"
          % (len(times), statistics.median(times), min(times), max(times)))


if __name__ == "__main__":
    main()

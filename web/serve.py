#!/usr/bin/env python3
"""Serves the Kestrano Vexa web page from its folder, as a static web server
does, and sends the compressed copies the build stored beside the big files
(FILE.br, FILE.gz) to browsers that take them: the module travels as about a
tenth of its size. Only Python's standard library.

    python3 serve.py [--port 8080] [--bind 127.0.0.1] [FOLDER]

FOLDER is this file's folder unless given. The page keeps working offline
and may keep the screen awake only where the browser trusts the address:
http://127.0.0.1 and http://localhost on the same machine (or https)."""
import argparse
import email.utils
import http.server
import os
import posixpath
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
}
# The stored copies, the better first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The content codings an Accept-Encoding header takes (q above 0)."""
    taken = set()
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        coding = fields[0].lower()
        q = 1.0
        for f in fields[1:]:
            if f.lower().startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if coding and q > 0:
            taken.add(coding)
    return taken


class PageHandler(http.server.BaseHTTPRequestHandler):
    server_version = "kestrano-vexa-serve"
    protocol_version = "HTTP/1.1"
    folder = "."
    quiet = False

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)

    def local_file(self):
        """The file the request names inside the folder, or None."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path, errors="strict")
        if "\0" in path or "\\" in path:
            return None
        # normpath takes every ".." of an absolute path away.
        parts = [p for p in posixpath.normpath(path).split("/") if p]
        file = os.path.join(self.folder, *parts)
        if path.endswith("/") or not parts:
            file = os.path.join(file, "index.html")
        # No link may lead out of the folder.
        real = os.path.realpath(file)
        if os.path.commonpath([real, self.folder]) != self.folder or not os.path.isfile(real):
            return None
        return real

    def answer(self, with_body):
        try:
            file = self.local_file()
        except UnicodeDecodeError:
            file = None
        if file is None:
            self.send_error(404)
            return
        content_type = TYPES.get(os.path.splitext(file)[1].lower(), "application/octet-stream")
        taken = accepted_encodings(self.headers.get("Accept-Encoding"))
        chosen, sent = None, file
        for coding, suffix in ENCODINGS:
            if coding in taken and os.path.isfile(file + suffix):
                chosen, sent = coding, file + suffix
                break
        try:
            with open(sent, "rb") as f:
                body = f.read()
        except OSError:
            self.send_error(404)
            return
        modified = email.utils.formatdate(os.stat(file).st_mtime, usegmt=True)
        if self.headers.get("If-Modified-Since") == modified:
            self.send_response(304)
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        if chosen:
            self.send_header("Content-Encoding", chosen)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Last-Modified", modified)
        # Asked again each time (cheaply, by date): a new build is seen at once.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if with_body:
            self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser(description="Serves the Kestrano Vexa web page, compressed where the browser takes it.")
    parser.add_argument("folder", nargs="?", default=os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--port", type=int, default=8080, help="0: any free port (default 8080)")
    parser.add_argument("--bind", default="127.0.0.1", help="the address to listen on (default 127.0.0.1)")
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        parser.error("the port is a number from 0 to 65535")
    PageHandler.folder = os.path.realpath(args.folder)
    PageHandler.quiet = args.quiet
    if not os.path.isfile(os.path.join(PageHandler.folder, "index.html")):
        sys.exit(f"serve: {PageHandler.folder} holds no index.html")
    server = http.server.ThreadingHTTPServer((args.bind, args.port), PageHandler)
    host, port = server.server_address[:2]
    shown = f"[{host}]" if ":" in host else host
    print(f"serve: the show is at http://{shown}:{port}/ (Ctrl+C ends it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()

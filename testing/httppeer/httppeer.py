#!/usr/bin/python3
"""A small HTTP/HTTPS peer for the transfer tests, on loopback only.

Prints "PORT <n>" once it listens. Paths:
  GET  /files/<name>     the file <name> of --root (404 when missing)
  GET  /status/<code>    answers <code> with a short body
  GET  /size/<n>         answers n bytes ("x" repeated) with Content-Length
  GET  /stall/<n>        announces n + 1000000 bytes, sends n of them, then
                         keeps the connection open and silent
  POST /echo             answers 200 with the request body as sent
  any  /auth/<rest>      as <rest>, but only with basic authentication
                         --user/--password; else 401
A request for an absolute "http://" URL is answered as a forward proxy would,
for the path it names (with --proxy-user, only with that proxy login).
Every request is appended to --log as one JSON line (method, path, headers,
body as Latin-1 text).
"""
import argparse
import base64
import json
import sys
import threading
from http.server import BaseHTTPRequestHandler

sys.dont_write_bytecode = True  # keep the source tree free of caches
from loopback_server import add_server_arguments, serve  # noqa: E402

ARGS = None
LOG_LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    server_version = "httppeer/1.0"

    def log_message(self, fmt, *args):  # keep the test output quiet
        pass

    def _record(self, body):
        if not ARGS.log:
            return
        entry = {
            "method": self.command,
            "path": self.path,
            "headers": {k: v for k, v in self.headers.items()},
            "body": body.decode("latin-1"),
        }
        with LOG_LOCK, open(ARGS.log, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def _send(self, code, body, content_type="text/plain"):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _stall(self, sent):
        """A peer gone silent mid-transfer: part of the body, then nothing
        until the client gives up (or the peer is stopped)."""
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(sent + 1000000))
        self.end_headers()
        self.wfile.write(b"x" * sent)
        self.wfile.flush()
        while self.connection.recv(4096):  # ends when the client closes
            pass

    def _authorised_as(self, header, user, password):
        expected = base64.b64encode(f"{user}:{password}".encode("latin-1")).decode()
        return self.headers.get(header, "") == "Basic " + expected

    def _authorised(self):
        return self._authorised_as("Authorization", ARGS.user, ARGS.password)

    def _handle(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        self._record(body)
        path = self.path.split("?", 1)[0]
        if path.startswith("http://"):
            # Asked as a forward proxy: answer for the named server ourselves.
            if ARGS.proxy_user and not self._authorised_as("Proxy-Authorization", ARGS.proxy_user,
                                                            ARGS.proxy_password):
                self.send_response(407)
                self.send_header("Proxy-Authenticate", 'Basic realm="httppeer"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            path = "/" + path[len("http://"):].split("/", 1)[1] if "/" in path[len("http://"):] else "/"
        if path.startswith("/auth/"):
            if not self._authorised():
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="httppeer"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            path = path[len("/auth"):]
        if self.command == "POST" and path == "/echo":
            self._send(200, body, self.headers.get("Content-Type", "application/octet-stream"))
        elif path.startswith("/status/"):
            code = int(path[len("/status/"):])
            self._send(code, f"status {code}\n".encode())
        elif path.startswith("/size/"):
            self._send(200, b"x" * int(path[len("/size/"):]))
        elif path.startswith("/stall/"):
            self._stall(int(path[len("/stall/"):]))
        elif path.startswith("/files/") and ARGS.root:
            name = path[len("/files/"):]
            if "/" in name or name.startswith("."):
                self._send(404, b"not found\n")
                return
            try:
                with open(f"{ARGS.root}/{name}", "rb") as f:
                    data = f.read()
            except OSError:
                self._send(404, b"not found\n")
                return
            self._send(200, data, "application/octet-stream")
        else:
            self._send(404, b"not found\n")

    do_GET = _handle
    do_POST = _handle


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    add_server_arguments(parser)
    parser.add_argument("--root")
    parser.add_argument("--log")
    parser.add_argument("--user", default="user")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--proxy-user", help="as a forward proxy, ask for this login")
    parser.add_argument("--proxy-password", default="")
    ARGS = parser.parse_args()

    return serve(Handler, ARGS)


if __name__ == "__main__":
    sys.exit(main())

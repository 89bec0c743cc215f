#!/usr/bin/python3
"""A stand-in for the four slaughter-settlement services, on loopback only.

One process serves all four paths over plain HTTP, or over HTTPS with
--cert/--key; prints "PORT <n>" once it listens.

  /DownloadVelt?BRUGERID&KODEORD&DATALEV&SENR&LEVNR&KAT&DATOFRA&DATOTIL   portal
  /SlaughterData/Download/?USERID&PASSWORD&SUPPLIER&FROMDATE&TODATE       web service
  /DownloadSlaughter/?USERID&PASSWORD&SENO&KAT&SUPPLIER&SOURCE&FROMDATE&TODATE  site
  /TicanSlaughterDataProxy/?&SupplierIds&FromDate&ToDate (basic auth)     Tican proxy

The login (--user/--password) is checked on every service: in the query for
the first three, as basic authentication for the Tican proxy (401 without).
A wrong login in a query gets a short refusal text.

--scenario names a JSON file {"<service>": {"<supplier>": "<answer>"}} with
service one of portal, webservice, site, tican and answer one of:
  settlement   a settlement of several lines (the default)
  long         a settlement with one line of 5000 characters
  empty        a short "no data" text (under 200 bytes)
  error:<code> that HTTP status with a short body
  drop         the connection is closed without an answer
Settlement texts are 8-bit (Latin-1). Site settlements begin with the header
line glued to the first record, as the real site sends them.

Every request is appended to --log as one JSON line: the request line, the
headers and the decoded query.
"""
import argparse
import base64
import json
import os
import sys
import threading
from http.server import BaseHTTPRequestHandler
from urllib.parse import parse_qsl

sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "httppeer"))
from loopback_server import add_server_arguments, serve  # noqa: E402

ARGS = None
SCENARIO = {}
LOG_LOCK = threading.Lock()

SERVICES = {
    "/DownloadVelt": ("portal", "BRUGERID", "KODEORD", "LEVNR", "DATOFRA", "DATOTIL"),
    "/SlaughterData/Download/": ("webservice", "USERID", "PASSWORD", "SUPPLIER", "FROMDATE", "TODATE"),
    "/DownloadSlaughter/": ("site", "USERID", "PASSWORD", "SUPPLIER", "FROMDATE", "TODATE"),
    "/TicanSlaughterDataProxy/": ("tican", None, None, "SupplierIds", "FromDate", "ToDate"),
}


def settlement_text(service, supplier, first, last, long_line):
    if service == "site":
        header = '"Leverandør";"Slagtedato";"Antal";"Vægt";"Fakturabeløb"'
        rows = [f'"{supplier}";"{first}";"{n + 10}";"{(n + 1) * 843},5";"{(n + 3) * 1271},25"' for n in range(6)]
        if long_line:
            rows.append('"' + "L" * 5000 + '"')
        return (header + "\r\n".join(rows) + "\r\n").encode("latin-1")
    lines = [f"Afregning for leverandør {supplier}", f"Periode {first} - {last}"]
    lines += [f"Linje {n};{supplier};{n * 7};{n * 1234},50" for n in range(1, 9)]
    if long_line:
        lines.append("L" * 5000)
    return ("\r\n".join(lines) + "\r\n").encode("latin-1")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "slaughterpeer/1.0"

    def log_message(self, fmt, *args):
        pass

    def _send(self, code, body, extra=()):
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=iso-8859-1")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def do_GET(self):
        path, _, query = self.path.partition("?")
        values = dict(parse_qsl(query, keep_blank_values=True, encoding="latin-1"))
        if ARGS.log:
            entry = {"request_line": self.requestline, "headers": dict(self.headers.items()),
                     "query": values}
            with LOG_LOCK, open(ARGS.log, "a", encoding="utf-8") as log:
                log.write(json.dumps(entry) + "\n")
        if path not in SERVICES:
            self._send(404, b"Unknown service\r\n")
            return
        service, user_key, password_key, supplier_key, first_key, last_key = SERVICES[path]
        if user_key is None:
            expected = base64.b64encode(f"{ARGS.user}:{ARGS.password}".encode("latin-1")).decode()
            if self.headers.get("Authorization", "") != "Basic " + expected:
                self._send(401, b"Login required\r\n", [("WWW-Authenticate", 'Basic realm="Tican"')])
                return
        elif values.get(user_key) != ARGS.user or values.get(password_key) != ARGS.password:
            self._send(200, b"Forkert brugerid eller kodeord\r\n")
            return
        supplier = values.get(supplier_key, "")
        answer = SCENARIO.get(service, {}).get(supplier, "settlement")
        if answer == "drop":
            self.close_connection = True
            self.connection.close()
            return
        if answer.startswith("error:"):
            self._send(int(answer[len("error:"):]), b"Serverfejl\r\n")
        elif answer == "empty":
            self._send(200, b"Ingen data i perioden\r\n")
        else:
            self._send(200, settlement_text(service, supplier, values.get(first_key, ""),
                                            values.get(last_key, ""), answer == "long"))


def main():
    global ARGS, SCENARIO
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    add_server_arguments(parser)
    parser.add_argument("--log")
    parser.add_argument("--scenario")
    parser.add_argument("--user", default="brugerid")
    parser.add_argument("--password", default="kodeord")
    ARGS = parser.parse_args()
    if ARGS.scenario:
        with open(ARGS.scenario, encoding="utf-8") as f:
            SCENARIO = json.load(f)

    return serve(Handler, ARGS)


if __name__ == "__main__":
    sys.exit(main())

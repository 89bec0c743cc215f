#!/usr/bin/python3
"""A stand-in for the feeding computer's network controller (IPCC).

Listens on 127.0.0.1 for the link (one connection at a time), assigns the
link its address, answers device selections, echoes or scripts data
messages, and reports every message the link sends. A test steers it
through a second, control port.

Messages: 6-byte header (id u16, destination u8, source u8, length u16,
little-endian) and `length` payload bytes. The controller's own address is 1.

Standard output (one line each, flushed):
  PORT <n>            the link's port (printed first)
  CONTROL <n>         the control port
  CONNECTED <count>   a link connected; count of connections so far
  DISCONNECTED        the link connection ended
  RECV <hex>          one whole message from the link, header included

Control port: one command per line, answered with "OK" (or "OK <value>",
"ERROR <text>") once done:
  assign <a>          send message 3 with destination a
  ping                send message 4
  table <n>:<t>[,...] [count]   send message 20: one device record per item,
                      device number n and type code t; key of record i is the
                      16 bytes i*16 .. i*16+15; count defaults to the items
  tablecut <bytes> <n>:<t>[,...]   as table, payload cut to <bytes> bytes
  data <hex|->        send message 316 with that payload (- = empty)
  result <0|1> [text] send message 22
  close               send message 9
  raw <hex>           send these bytes as they are
  split <n>           write what follows in pieces of n bytes (0 = whole)
  merge               hold what follows until "flush", then write it at once
  flush               write what merge held
  script <hex|->      answer the next message 315 with this 316 payload
  echo <on|off>       echo each 315 payload back as 316 (default on)
  hangup              close the link connection
  status              OK CONNECTIONS <count>

Options: --port N (0 = any), --address A (sent in message 3 on connect,
0 = none; default 7).
"""

import argparse
import socket
import struct
import sys
import threading
import time


def encode(msg_id, destination, source, payload=b""):
    return struct.pack("<HBBH", msg_id, destination, source, len(payload)) + payload


def device_record(index, number, type_code):
    record = bytearray(48)
    record[0:16] = bytes((index * 16 + j) & 0xFF for j in range(16))
    record[42] = number & 0xFF
    record[45:47] = struct.pack("<H", type_code)
    return bytes(record)


def parse_hex(text):
    return b"" if text == "-" else bytes.fromhex(text)


class Controller:
    def __init__(self, address):
        self.address = address
        self.lock = threading.RLock()
        self.conn = None
        self.connections = 0
        self.split = 0
        self.merging = False
        self.held = b""
        self.echo = True
        self.scripted = []
        self.keys = []

    def write(self, data):
        with self.lock:
            if self.merging:
                self.held += data
                return
            conn = self.conn
            if conn is None:
                raise RuntimeError("no link connected")
            if self.split <= 0:
                conn.sendall(data)
                return
            for start in range(0, len(data), self.split):
                conn.sendall(data[start:start + self.split])
                time.sleep(0.005)  # let each piece arrive as a read of its own

    def send(self, msg_id, destination=0, payload=b""):
        self.write(encode(msg_id, destination, 1, payload))

    def send_table(self, items, count=None, cut=None):
        records = []
        for index, item in enumerate(items):
            number, type_code = (int(v) for v in item.split(":"))
            records.append(device_record(index, number, type_code))
        while len(records) < 10:
            records.append(bytes(48))
        with self.lock:
            self.keys = [r[0:16] for r in records[:len(items)]]
        payload = struct.pack("<h", len(items) if count is None else count) + b"".join(records[:10])
        if cut is not None:
            payload = payload[:cut]
        self.send(20, 0, payload)

    def handle(self, msg_id, payload):
        if msg_id == 21:
            with self.lock:
                known = payload[:16] in self.keys and payload[16:17] == b"\x03"
            if known:
                self.send(22, 0, b"\x01" + bytes(17))
            else:
                text = b"unknown device"
                self.send(22, 0, b"\x00" + bytes(16) + bytes([len(text)]) + text)
        elif msg_id == 315:
            with self.lock:
                reply = self.scripted.pop(0) if self.scripted else (payload if self.echo else None)
            if reply is not None:
                self.send(316, 0, reply)

    def serve_link(self, conn):
        buffer = b""
        while True:
            try:
                chunk = conn.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            buffer += chunk
            while len(buffer) >= 6:
                msg_id, _, _, length = struct.unpack("<HBBH", buffer[:6])
                if len(buffer) < 6 + length:
                    break
                message, buffer = buffer[:6 + length], buffer[6 + length:]
                # The answer goes out before the report, so a test that has
                # seen RECV knows what follows it on the wire.
                try:
                    self.handle(msg_id, message[6:])
                except (OSError, RuntimeError) as error:
                    print("ipccpeer: " + str(error), file=sys.stderr)
                report("RECV " + message.hex().upper())
        with self.lock:
            if self.conn is conn:
                self.conn = None
        conn.close()
        report("DISCONNECTED")

    def command(self, line):
        words = line.split()
        if not words:
            return "ERROR empty command"
        name, args = words[0], words[1:]
        if name == "assign":
            self.send(3, int(args[0]))
        elif name == "ping":
            self.send(4)
        elif name == "table":
            self.send_table(args[0].split(",") if args and args[0] != "-" else [],
                            int(args[1]) if len(args) > 1 else None)
        elif name == "tablecut":
            self.send_table(args[1].split(","), None, int(args[0]))
        elif name == "data":
            self.send(316, 0, parse_hex(args[0]))
        elif name == "result":
            text = " ".join(args[1:]).encode("latin-1")
            self.send(22, 0, bytes([int(args[0])]) + bytes(16) + bytes([len(text)]) + text)
        elif name == "close":
            self.send(9)
        elif name == "raw":
            self.write(parse_hex(args[0]))
        elif name == "split":
            with self.lock:
                self.split = int(args[0])
        elif name == "merge":
            with self.lock:
                self.merging = True
        elif name == "flush":
            with self.lock:
                self.merging, held, self.held = False, self.held, b""
            self.write(held)
        elif name == "script":
            with self.lock:
                self.scripted.append(parse_hex(args[0]))
        elif name == "echo":
            with self.lock:
                self.echo = args[0] == "on"
        elif name == "hangup":
            with self.lock:
                conn = self.conn
            if conn is not None:
                conn.shutdown(socket.SHUT_RDWR)
        elif name == "status":
            return "OK CONNECTIONS %d" % self.connections
        else:
            return "ERROR unknown command " + name
        return "OK"


output_lock = threading.Lock()


def report(line):
    with output_lock:
        print(line, flush=True)


def serve_control(controller, conn):
    reader = conn.makefile("r", encoding="latin-1", newline="\n")
    for line in reader:
        try:
            answer = controller.command(line.strip())
        except (OSError, RuntimeError, ValueError, IndexError) as error:
            answer = "ERROR " + str(error)
        conn.sendall((answer + "\n").encode("latin-1"))
    conn.close()


def listen(port):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(4)
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--address", type=int, default=7)
    options = parser.parse_args()

    controller = Controller(options.address)
    link_server = listen(options.port)
    control_server = listen(0)
    report("PORT %d" % link_server.getsockname()[1])
    report("CONTROL %d" % control_server.getsockname()[1])

    def accept_control():
        while True:
            conn, _ = control_server.accept()
            threading.Thread(target=serve_control, args=(controller, conn), daemon=True).start()

    threading.Thread(target=accept_control, daemon=True).start()
    while True:
        conn, _ = link_server.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        with controller.lock:
            controller.conn = conn
            controller.connections += 1
            count = controller.connections
        # The address goes first, so whatever a test sends after seeing
        # CONNECTED follows it on the wire.
        if controller.address:
            controller.send(3, controller.address)
        report("CONNECTED %d" % count)
        threading.Thread(target=controller.serve_link, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""A desktop synchronisation service for the handheld Trugo, on loopback.

It speaks the handheld's synchronisation protocol (docs/protocol.md beside
the handheld's sync code): it answers hellos, keeps a job list with a state
per device, receives uploaded file sets and commits them to disk before it
answers, and serves a prepared set for download.

Store folder layout (one folder per device):
  STORE/<device>/name     the device name as it arrives (raw bytes)
  STORE/<device>/state    "<state number>" and optionally a date text line
  STORE/<device>/outbox/  the set prepared for the device (download)
  STORE/<device>/inbox/   the last uploaded set (replaced whole per upload)
  STORE/<device>/backup/  the last backup upload
The state file is read at every request, so it may be edited while the peer
runs. States: 0 Empty, 1 PcExporting, 2 ReadyForPda, 3 PdaReceiving, 4 InPda,
5 PdaSending, 6 ReadyForPc, 7 PcImporting, 8 Created, 9 Backup.

After a download the device's state becomes 4 (InPda); after an upload 6
(ReadyForPc). A download serves the outbox, or, when there is none, the last
upload (the handheld's "Load" of data the PC has not imported yet).

Once it listens it prints "PORT <n>"; then one line per event:
  HELLO <command> <hex of the 72 bytes>   UPLOADED <count> <total>
  SHORT <value>                           DOWNLOADED <count> <total>
Diagnostics go to standard error. SIGTERM ends it.

Exit codes: 0 stopped normally, 2 bad command line.
"""

import argparse
import os
import shutil
import socket
import socketserver
import struct
import sys
import threading
import time

MAGIC = b"Veltrano"
HELLO_SIZE = 72
NAME_SIZE = 60
ENTRY_SIZE = 64
STATUS_ENTRY_SIZE = 77
MAX_FILES = 50
MAX_LIST = 20
CHUNK = 1 << 20
SLOW_LINK_WINDOW = 64 * 1024

TEST, SEND, GET, CREATE, BACKUP, POLL, POLL_WITH_DATA = range(7)
EMPTY, READY_FOR_PDA, IN_PDA, READY_FOR_PC = 0, 2, 4, 6

FAULTS = ("none", "bad-magic", "silent", "status", "drop-download", "evil-name",
          "long-list", "too-many-files", "stall-upload")

OPTIONS = None
LOCK = threading.Lock()
OUT_LOCK = threading.Lock()


def say(line):
    if OPTIONS.quiet:
        return
    with OUT_LOCK:
        print(line, flush=True)


def log(line):
    print("syncpeer: " + line, file=sys.stderr, flush=True)


def field_text(raw):
    return raw.split(b"\0", 1)[0]


def safe_name(name):
    """A plain file name: no folder, no '..', no drive, no control byte."""
    if not name or len(name) > NAME_SIZE or b".." in name or name == b".":
        return False
    return all(b >= 0x20 and b not in b"/\\:" for b in name)


def device_folder(name):
    text = name.decode("latin-1")
    if name and all(c.isalnum() or c in " _-." for c in text) and not text.startswith("."):
        return os.path.join(OPTIONS.store, text)
    return os.path.join(OPTIONS.store, "x" + name.hex())


def read_state(folder):
    try:
        with open(os.path.join(folder, "state"), "rb") as f:
            lines = f.read().split(b"\n")
        state = int(lines[0].strip() or b"0")
        text = lines[1].strip() if len(lines) > 1 else b""
        return state, text
    except (OSError, ValueError):
        return EMPTY, b""


def write_state(folder, state):
    text = time.strftime("%d-%m-%y %H:%M").encode()
    tmp = os.path.join(folder, "state.tmp")
    with open(tmp, "wb") as f:
        f.write(b"%d\n%s\n" % (state, text))
    os.replace(tmp, os.path.join(folder, "state"))


def known_devices():
    """(name bytes, folder) of every registered device, by folder name."""
    devices = []
    try:
        entries = sorted(os.listdir(OPTIONS.store))
    except OSError:
        return devices
    for entry in entries:
        folder = os.path.join(OPTIONS.store, entry)
        try:
            with open(os.path.join(folder, "name"), "rb") as f:
                devices.append((f.read(), folder))
        except OSError:
            continue
    return devices


def register(name, state=EMPTY):
    folder = device_folder(name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "name"), "wb") as f:
        f.write(name)
    if not os.path.exists(os.path.join(folder, "state")):
        write_state(folder, state)
    return folder


def find_device(name):
    for known, folder in known_devices():
        if known == name:
            return folder
    return None


def fsync_folder(path):
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


class Closed(Exception):
    pass


class SlowLink:
    """Holds the reading of an upload's contents to a rate (bytes/s; 0: none)."""

    def __init__(self, rate):
        self.rate = rate
        self.start = time.monotonic()
        self.total = 0

    def carried(self, count):
        if not self.rate:
            return
        self.total += count
        due = self.start + self.total / self.rate
        wait = due - time.monotonic()
        if wait > 0:
            time.sleep(wait)


class Handler(socketserver.BaseRequestHandler):
    def recv_exact(self, n):
        view = memoryview(bytearray(n))
        got = 0
        while got < n:
            k = self.request.recv_into(view[got:], n - got)
            if k == 0:
                raise Closed()
            got += k
        return bytes(view)

    def reply(self, status):
        magic = b"Veltrana" if OPTIONS.fault == "bad-magic" else MAGIC
        self.request.sendall(magic + struct.pack("<h", status))

    def read_short(self):
        data = self.recv_exact(10)
        if data[:8] != MAGIC:
            raise Closed()
        value = struct.unpack("<h", data[8:])[0]
        say("SHORT %d" % value)
        return value

    def handle(self):
        self.request.settimeout(OPTIONS.idle_timeout)
        if OPTIONS.read_rate:
            # A small window keeps what the link has not carried yet on the
            # handheld's side, as on a slow link.
            self.request.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, SLOW_LINK_WINDOW)
        try:
            self.serve()
        except (Closed, ConnectionResetError, BrokenPipeError):
            pass  # the handheld went away: it closes a poll that way
        except OSError as error:
            log("connection ended: %s" % error)

    def serve(self):
        hello = self.recv_exact(HELLO_SIZE)
        say("HELLO %d %s" % (struct.unpack("<h", hello[70:72])[0], hello.hex()))
        if hello[:8] != MAGIC:
            return
        name = field_text(hello[8:68])
        command = struct.unpack("<h", hello[70:72])[0]
        if OPTIONS.fault == "silent":
            while self.request.recv(4096):
                pass
            return
        if OPTIONS.fault == "status":
            self.reply(OPTIONS.status)
            return
        with LOCK:
            folder = find_device(name)
        if command == TEST:
            self.reply(0 if folder else 2)
        elif command == CREATE:
            with LOCK:
                folder = folder or register(name)
                outbox = os.path.join(folder, "outbox")
                if os.path.isdir(outbox) and os.listdir(outbox):
                    write_state(folder, READY_FOR_PDA)
            self.reply(0)
        elif command in (POLL, POLL_WITH_DATA):
            self.reply(0)
            self.poll()
        elif command in (SEND, BACKUP):
            if not folder:
                self.reply(2)
                return
            if OPTIONS.fault == "stall-upload":
                # Small buffers, so the handheld's sends soon find no room.
                self.request.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                self.reply(0)
                time.sleep(OPTIONS.idle_timeout)  # accepts the upload, never reads it
                return
            self.reply(0)
            self.upload(folder, command)
        elif command == GET:
            if not folder:
                self.reply(2)
                return
            self.download(folder)
        else:
            self.reply(1)

    def status_list(self):
        with LOCK:
            devices = known_devices()[:MAX_LIST]
            rows = [(name, read_state(folder)) for name, folder in devices]
        count = MAX_LIST + 1 if OPTIONS.fault == "long-list" else len(rows)
        out = bytearray([count])
        for name, (state, text) in rows:
            out += name[:NAME_SIZE].ljust(NAME_SIZE, b"\0")
            out += struct.pack("<b", state)
            out += text[:16].ljust(16, b"\0")
        if OPTIONS.fault == "long-list":
            filler = b"Filler".ljust(NAME_SIZE, b"\0") + b"\0" * 17
            out += filler * (count - len(rows))
        return bytes(out)

    def poll(self):
        while True:
            self.request.sendall(self.status_list())
            if self.read_short() != 0:
                return

    def upload(self, folder, command):
        header = self.recv_exact(6)
        count, total = struct.unpack("<hI", header)
        if count < 0 or count > MAX_FILES:
            log("refused a set of %d files" % count)
            return
        link = SlowLink(OPTIONS.read_rate)
        piece = max(1, OPTIONS.read_rate // 50) if OPTIONS.read_rate else CHUNK
        target = os.path.join(folder, "inbox" if command == SEND else "backup")
        tmp = target + ".receiving"
        shutil.rmtree(tmp, ignore_errors=True)
        os.makedirs(tmp)
        for _ in range(count):
            entry = self.recv_exact(ENTRY_SIZE)
            name = field_text(entry[:NAME_SIZE])
            size = struct.unpack("<I", entry[NAME_SIZE:])[0]
            if not safe_name(name):
                log("refused the file name %r" % name)
                shutil.rmtree(tmp, ignore_errors=True)
                return
            path = os.path.join(tmp, name.decode("cp1252", errors="replace"))
            with open(path, "wb") as f:
                remaining = size
                while remaining:
                    data = self.request.recv(min(remaining, piece))
                    if not data:
                        raise Closed()
                    f.write(data)
                    remaining -= len(data)
                    link.carried(len(data))
                f.flush()
                os.fsync(f.fileno())
        # Commit: the whole set replaces the previous one in one rename, and
        # is on disk before the handheld hears that it may delete its copies.
        fsync_folder(tmp)
        old = target + ".old"
        shutil.rmtree(old, ignore_errors=True)
        if os.path.exists(target):
            os.rename(target, old)
        os.rename(tmp, target)
        fsync_folder(folder)
        shutil.rmtree(old, ignore_errors=True)
        if command == SEND:
            with LOCK:
                write_state(folder, READY_FOR_PC)
        say("UPLOADED %d %d" % (count, total))
        self.reply(0)
        if command == SEND:
            try:
                self.read_short()
            except (Closed, OSError):
                pass

    def download(self, folder):
        source = os.path.join(folder, "outbox")
        if not os.path.isdir(source):
            source = os.path.join(folder, "inbox")
        if OPTIONS.fault == "evil-name":
            files = [(OPTIONS.evil_name.encode("latin-1"), None)]
        elif os.path.isdir(source):
            files = [(n.encode("cp1252"), os.path.join(source, n)) for n in sorted(os.listdir(source))]
        else:
            self.reply(1)
            return
        sizes = [os.path.getsize(p) if p else 4 for _, p in files]
        self.reply(0)
        count = MAX_FILES + 1 if OPTIONS.fault == "too-many-files" else len(files)
        self.request.sendall(struct.pack("<hI", count, sum(sizes) & 0xFFFFFFFF))
        sent = 0
        for (name, path), size in zip(files, sizes):
            self.request.sendall(name[:NAME_SIZE].ljust(NAME_SIZE, b"\0") + struct.pack("<I", size))
            if path is None:
                self.request.sendall(b"evil")
                continue
            with open(path, "rb") as f:
                if OPTIONS.fault == "drop-download":
                    while size:
                        data = f.read(min(size, CHUNK))
                        if sent + len(data) >= OPTIONS.drop_after:
                            self.request.sendall(data[:OPTIONS.drop_after - sent])
                            log("dropping the connection after %d content bytes" % OPTIONS.drop_after)
                            self.request.shutdown(socket.SHUT_RDWR)
                            raise Closed()
                        self.request.sendall(data)
                        sent += len(data)
                        size -= len(data)
                else:
                    self.request.sendfile(f)
        if self.read_short() != 0:
            return
        with LOCK:
            write_state(folder, IN_PDA)
        say("DOWNLOADED %d %d" % (len(files), sum(sizes)))
        self.reply(0)


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


def parse_device(text):
    name, _, state = text.partition("=")
    return name.encode("latin-1"), int(state or "0")


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(
        description="Desktop synchronisation service for the handheld Trugo (loopback test peer).",
        epilog="Exit codes: 0 stopped, 2 bad command line. Prints 'PORT <n>' once it listens.")
    parser.add_argument("--port", type=int, default=0, help="TCP port on 127.0.0.1 (0: the system chooses)")
    parser.add_argument("--store", required=True, help="folder of the devices' job folders")
    parser.add_argument("--device", action="append", default=[], metavar="NAME[=STATE]",
                        help="register a device (state kept when it is known already)")
    parser.add_argument("--fault", choices=FAULTS, default="none",
                        help="misbehave: bad-magic replies, silent (never replies), status (reply --status "
                             "to every hello), drop-download (close after --drop-after content bytes), "
                             "evil-name (serve one file named --evil-name), long-list (21 list entries), "
                             "too-many-files (a set header of 51 files), stall-upload (accepts an upload and "
                             "never reads it)")
    parser.add_argument("--status", type=int, default=5, help="reply status of --fault status")
    parser.add_argument("--drop-after", type=int, default=1000, help="content bytes before the drop")
    parser.add_argument("--evil-name", default="../x", help="file name served by --fault evil-name")
    parser.add_argument("--read-rate", type=int, default=0, metavar="BYTES_PER_SECOND",
                        help="read uploaded contents no faster than this, through a small receive window "
                             "(a slow link); 0: as fast as they come")
    parser.add_argument("--idle-timeout", type=float, default=600.0, help="seconds a connection may stay silent")
    parser.add_argument("--quiet", action="store_true", help="print only the PORT line")
    OPTIONS = parser.parse_args()
    os.makedirs(OPTIONS.store, exist_ok=True)
    for text in OPTIONS.device:
        name, state = parse_device(text)
        register(name, state)
    server = Server(("127.0.0.1", OPTIONS.port), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

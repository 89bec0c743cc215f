#!/usr/bin/python3
"""A small FTP peer for the transfer tests, on loopback only (pyftpdlib).

Prints "PORT <n>" once it listens. One user (--user/--password) with full
rights in --root. Every command is appended to --log as one line
"<COMMAND> <argument> -> <reply code>" (PASS arguments are masked), so tests
can check the wire transcript. With --stall-after N the peer goes silent on
every data connection once it has sent N bytes, keeping the connection open.
"""
import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

ARGS = None


class LoggingHandler(FTPHandler):
    def log_cmd(self, cmd, arg, respcode, respstr):
        if ARGS.log:
            if cmd == "PASS":
                arg = "****"
            with open(ARGS.log, "a", encoding="utf-8") as log:
                log.write(f"{cmd} {arg or ''} -> {respcode}\n".replace("  ->", " ->"))


class StallingDTPHandler(DTPHandler):
    """Sends the first --stall-after bytes, then nothing, for good."""
    timeout = 0  # never closes a stalled data connection itself

    def send(self, data):
        return super().send(data[:max(0, ARGS.stall_after - self.tot_bytes_sent)])

    def initiate_send(self):
        if self.tot_bytes_sent >= ARGS.stall_after:
            self.modify_ioloop_events(self.ioloop.READ)  # wait for the client to close
            return
        super().initiate_send()


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="user")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--log")
    parser.add_argument("--stall-after", type=int, help="go silent after this many bytes of a data connection")
    ARGS = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(ARGS.user, ARGS.password, ARGS.root, perm="elradfmwMT")
    handler = LoggingHandler
    handler.authorizer = authorizer
    handler.banner = "ftppeer ready"
    if ARGS.stall_after is not None:
        handler.dtp_handler = StallingDTPHandler
        handler.use_sendfile = False
    # log_cmd is only called when pyftpdlib logs commands; keep its own
    # logging quiet otherwise.
    handler.log_cmds_list = ["ABOR", "APPE", "CDUP", "CWD", "DELE", "EPRT", "EPSV", "LIST", "MKD", "NLST",
                             "PASS", "PASV", "PORT", "PWD", "QUIT", "RETR", "RMD", "SIZE", "STOR", "TYPE",
                             "USER", "MDTM", "REST"]
    server = FTPServer(("127.0.0.1", ARGS.port), handler)
    print(f"PORT {server.socket.getsockname()[1]}", flush=True)
    try:
        server.serve_forever(handle_exit=True)
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

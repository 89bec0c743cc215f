#!/usr/bin/python3
"""A small FTP peer for the transfer tests, on loopback only (pyftpdlib).

Prints "PORT <n>" once it listens. One user (--user/--password) with full
rights in --root. Every command is appended to --log as one line
"<COMMAND> <argument> -> <reply code>" (PASS arguments are masked), so tests
can check the wire transcript.
"""
import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

ARGS = None


class LoggingHandler(FTPHandler):
    def log_cmd(self, cmd, arg, respcode, respstr):
        if ARGS.log:
            if cmd == "PASS":
                arg = "****"
            with open(ARGS.log, "a", encoding="utf-8") as log:
                log.write(f"{cmd} {arg or ''} -> {respcode}\n".replace("  ->", " ->"))


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="user")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--log")
    ARGS = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(ARGS.user, ARGS.password, ARGS.root, perm="elradfmwMT")
    handler = LoggingHandler
    handler.authorizer = authorizer
    handler.banner = "ftppeer ready"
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

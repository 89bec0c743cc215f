#!/usr/bin/python3
"""A small SMTP peer for the mail tests, on loopback only (aiosmtpd).

Prints "PORT <n>" once it listens. Every accepted message is written to
--store as <n>.eml (the bytes as received, after the dot-stuffing of the
wire is undone) with <n>.json beside it holding the envelope's sender and
recipients. Recipients named by --refuse are refused with 550, so tests can
see a refused recipient. --silent-after data keeps the connection open
without a reply once a message has been received; --silent-after quit
accepts the message and then never answers QUIT.
"""
import argparse
import asyncio
import json
import os
import sys

from aiosmtpd.smtp import SMTP


class Store:
    def __init__(self, folder, refused, silent_after):
        self.folder = folder
        self.refused = {address.lower() for address in refused}
        self.silent_after = silent_after
        self.count = 0

    async def fall_silent(self):
        print("SILENT", flush=True)
        await asyncio.sleep(3600)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        with open(base + ".eml", "wb") as out:
            out.write(envelope.original_content)
        with open(base + ".json", "w", encoding="utf-8") as out:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                       "helo": session.host_name}, out)
        print(f"MESSAGE {self.count}", flush=True)
        if self.silent_after == "data":
            await self.fall_silent()
        return "250 Message accepted"

    async def handle_QUIT(self, server, session, envelope):
        if self.silent_after == "quit":
            await self.fall_silent()
        return "221 Bye"


async def serve(args):
    store = Store(args.store, args.refuse, args.silent_after)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(store, hostname="smtppeer", decode_data=False, enable_SMTPUTF8=False),
        "127.0.0.1", args.port)
    print(f"PORT {server.sockets[0].getsockname()[1]}", flush=True)
    async with server:
        await server.serve_forever()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--store", required=True)
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--silent-after", choices=["data", "quit"])
    args = parser.parse_args()
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

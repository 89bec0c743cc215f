#!/usr/bin/python3
"""A small SMTP peer for the mail tests, on loopback only (aiosmtpd).

Prints "PORT <n>" once it listens. Every accepted message is written to
--store as <n>.eml (the bytes as received, after the dot-stuffing of the
wire is undone) with <n>.json beside it holding the envelope's sender and
recipients. Recipients named by --refuse are refused with 550, so tests can
see a refused recipient. --silent-after ehlo greets but never answers EHLO;
--silent-after mail never answers MAIL FROM;
--silent-after data keeps the connection open
without a reply once a message has been received; --silent-after quit
accepts the message and then never answers QUIT. --close-after mail closes
the connection when MAIL FROM comes, without a reply. --refuse-message TEXT
refuses every message at its end with the reply TEXT. --mail-reply TEXT
answers MAIL FROM with TEXT. --long-refusal N refuses every recipient
with one 550 line of N bytes. With --transcript,
once a client has gone the peer prints every line it sent ("C: <line>")
and then "CLOSED".
"""
import argparse
import asyncio
import json
import os
import sys

from aiosmtpd.smtp import SMTP


class Store:
    def __init__(self, args):
        self.folder = args.store
        self.refused = {address.lower() for address in args.refuse}
        self.silent_after = args.silent_after
        self.close_after = args.close_after
        self.refuse_message = args.refuse_message
        self.mail_reply = args.mail_reply
        self.long_refusal = args.long_refusal
        self.count = 0

    async def fall_silent(self):
        print("SILENT", flush=True)
        await asyncio.sleep(3600)

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        if self.silent_after == "ehlo":
            await self.fall_silent()
        session.host_name = hostname
        return responses

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if self.close_after == "mail":
            server.transport.close()
            await asyncio.sleep(3600)  # ended when the connection goes
        if self.silent_after == "mail":
            await self.fall_silent()
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return self.mail_reply or "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.long_refusal:
            return "550 " + "x" * (self.long_refusal - 4)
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
        if self.refuse_message:
            return self.refuse_message
        return "250 Message accepted"

    async def handle_QUIT(self, server, session, envelope):
        if self.silent_after == "quit":
            await self.fall_silent()
        return "221 Bye"


class TranscribedSMTP(SMTP):
    """Keeps the bytes the client sends and prints them as lines once the
    connection is gone, so a test sees all the client said, in order."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.received = bytearray()

    def data_received(self, data):
        self.received += data
        super().data_received(data)

    def connection_lost(self, error):
        lines = bytes(self.received).split(b"\r\n")
        if lines and not lines[-1]:
            lines.pop()
        for line in lines:
            print("C: " + line.decode("ascii", "replace"))
        print("CLOSED", flush=True)
        super().connection_lost(error)


async def serve(args):
    store = Store(args)
    loop = asyncio.get_running_loop()
    kind = TranscribedSMTP if args.transcript else SMTP
    server = await loop.create_server(
        lambda: kind(store, hostname="smtppeer", decode_data=False, enable_SMTPUTF8=False),
        "127.0.0.1", args.port)
    print(f"PORT {server.sockets[0].getsockname()[1]}", flush=True)
    async with server:
        await server.serve_forever()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--store", required=True)
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--silent-after", choices=["ehlo", "mail", "data", "quit"])
    parser.add_argument("--close-after", choices=["mail"])
    parser.add_argument("--refuse-message")
    parser.add_argument("--mail-reply")
    parser.add_argument("--long-refusal", type=int, default=0)
    parser.add_argument("--transcript", action="store_true")
    args = parser.parse_args()
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""The serving loop shared by the HTTP test peers: a threaded server on
127.0.0.1, TLS when a certificate is given, "PORT <n>" printed once it
listens, then served until the peer is stopped."""
import ssl
from http.server import ThreadingHTTPServer


def add_server_arguments(parser):
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert", help="PEM file: server certificate, then its intermediates")
    parser.add_argument("--key", help="PEM file: the server's private key")


def serve(handler, args):
    server = ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"PORT {server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0

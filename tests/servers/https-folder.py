#!/usr/bin/env python3
"""Serves a folder over HTTPS on 127.0.0.1 with the given certificate.

Usage: https-folder.py <folder> <certificate.pem> <key.pem>
Prints the chosen port on its first line, then serves until it is stopped.
"""
import functools
import http.server
import ssl
import sys


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    folder, certificate, key = sys.argv[1:4]
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

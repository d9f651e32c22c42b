#!/usr/bin/python3
"""An SMTP submission server on 127.0.0.1 for one test run (aiosmtpd):

    tests/servers/smtp-submission.py CERT_PEM KEY_PEM PASSWORD [MECHANISM...]

Listens on three free ports and prints one line "ports=<starttls>,<implicit>,<plain>"
once all accept connections:
  starttls  STARTTLS on the given certificate; AUTH is offered only after it
  implicit  TLS from the first byte; AUTH offered at once
  plain     no TLS, no SMTPUTF8; AUTH offered at once
The first two also offer SMTPUTF8. AUTH accepts any user name with PASSWORD
(compared as UTF-8 bytes), by the given mechanisms (default PLAIN and LOGIN).
A sender at "refused.example" and a recipient at "nowhere.example" are refused.

Then prints one JSON line per event on standard output, each with the client's
"peer" address ([host, port]), which tells one connection's events from another's:
  {"event": "command", "line": ...}   every command line received (AUTH data masked)
  {"event": "auth", "user": ...}      a successful login
  {"event": "message", "mailFrom": ..., "rcptTos": [...], "mailOptions": [...],
   "data": <base64 of the message bytes as received, dot-stuffing undone>}
Lines on standard input steer the server: "defer <reply>" answers every DATA with
<reply> (such as "451 4.3.0 Try again later") and stores nothing; "accept" goes back
to accepting. Serves until standard input closes or the process is signalled.
"""

import asyncio
import base64
import json
import logging
import socket
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

BUILTIN_MECHANISMS = {"PLAIN", "LOGIN"}


def emit(event, peer, **fields):
    print(json.dumps({"event": event, "peer": list(peer), **fields}), flush=True)


class CommandLines(logging.Handler):
    """aiosmtpd logs every command line it reads as "%r >> %r" (peer, line)."""

    def emit(self, record):
        if record.msg == "%r >> %r" and len(record.args) == 2:
            line = record.args[1]
            if isinstance(line, bytes):
                line = line.decode("utf-8", "surrogateescape")
            emit("command", record.args[0], line=line)


class Handler:
    def __init__(self, password):
        self.password = password.encode("utf-8")
        self.data_reply = None

    async def handle_MAIL(self, server, session, envelope, address, options):
        if address.lower().endswith("@refused.example"):
            return "550 5.7.1 Sender address not allowed"
        envelope.mail_from = address
        envelope.mail_options.extend(options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        if address.lower().endswith("@nowhere.example"):
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.data_reply:
            return self.data_reply
        emit(
            "message",
            session.peer,
            mailFrom=envelope.mail_from,
            rcptTos=envelope.rcpt_tos,
            mailOptions=envelope.mail_options,
            data=base64.b64encode(envelope.original_content).decode("ascii"),
        )
        return "250 2.0.0 Queued"

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword) and auth_data.password == self.password:
            emit("auth", session.peer, user=auth_data.login.decode("utf-8", "replace"), mechanism=mechanism)
            return AuthResult(success=True)
        return AuthResult(success=False, handled=False)


def free_listener():
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    return sock


async def main():
    cert, key, password, *mechanisms = sys.argv[1:]
    excluded = BUILTIN_MECHANISMS - {m.upper() for m in mechanisms} if mechanisms else set()
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(cert, key)
    handler = Handler(password)
    logging.getLogger("mail.log").setLevel(logging.INFO)
    logging.getLogger("mail.log").addHandler(CommandLines())

    def factory(**options):
        return lambda: SMTP(
            handler,
            hostname="localhost",
            authenticator=handler.authenticate,
            auth_exclude_mechanism=excluded,
            **options,
        )

    loop = asyncio.get_running_loop()
    listeners = [free_listener() for _ in range(3)]
    starttls, implicit, plain = listeners
    servers = [
        await loop.create_server(factory(tls_context=tls, enable_SMTPUTF8=True), sock=starttls),
        await loop.create_server(factory(auth_require_tls=False, enable_SMTPUTF8=True), sock=implicit, ssl=tls),
        await loop.create_server(factory(auth_require_tls=False), sock=plain),
    ]
    print("ports=" + ",".join(str(sock.getsockname()[1]) for sock in listeners), flush=True)
    while True:
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line:
            break
        command, _, reply = line.strip().partition(" ")
        if command == "defer":
            handler.data_reply = reply
        elif command == "accept":
            handler.data_reply = None
    for server in servers:
        server.close()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass

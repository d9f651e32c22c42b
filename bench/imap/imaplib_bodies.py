"""The same bodies as the page's hydration benchmark, by Python's imaplib.

    python3 bench/imap/imaplib_bodies.py HOST PORT USER PASSWORD

Prints one JSON line: {"messages": n, "bytes": b, "seconds": s}.
"""
import imaplib
import json
import sys
import time

host, port, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
imap = imaplib.IMAP4(host, port)
imap.login(user, password)
imap.select("INBOX", readonly=True)
started = time.perf_counter()
status, data = imap.uid("FETCH", "1:*", "(BODY.PEEK[])")
seconds = time.perf_counter() - started
literals = [item[1] for item in data if isinstance(item, tuple)]
imap.logout()
print(json.dumps({"status": status, "messages": len(literals), "bytes": sum(map(len, literals)), "seconds": seconds}))

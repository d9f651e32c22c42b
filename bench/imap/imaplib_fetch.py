"""The same UID FETCH as the page's benchmark, by Python's imaplib.

    python3 bench/imap/imaplib_fetch.py HOST PORT USER PASSWORD

Prints one JSON line: {"messages": n, "seconds": s}.
"""
import imaplib
import json
import sys
import time

ITEMS = "(FLAGS INTERNALDATE RFC822.SIZE ENVELOPE BODY.PEEK[HEADER])"

host, port, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
imap = imaplib.IMAP4(host, port)
imap.login(user, password)
imap.select("INBOX", readonly=True)
started = time.perf_counter()
status, data = imap.uid("FETCH", "1:*", ITEMS)
seconds = time.perf_counter() - started
# Each message with a literal comes back as a (prefix, literal) tuple, then the closing ")".
messages = sum(1 for item in data if isinstance(item, tuple))
imap.logout()
print(json.dumps({"status": status, "messages": messages, "seconds": seconds}))

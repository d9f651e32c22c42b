"""Opens a secure-send upload independently of the page's code.

Reads {"upload": ..., "password": ..., "fragment": ...} as JSON on standard
input and prints {"bodyHtml": ..., "attachments": [{"name", "mime", "bytes"
(base64)}]}; exits 2 when the password or the fragment is wrong.
"""

import base64
import json
import sys

from argon2.low_level import Type, hash_secret_raw
from cryptography.exceptions import InvalidTag
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF


def open_envelope(key, text):
    raw = base64.b64decode(text)
    if raw[0] != 1:
        raise ValueError("unknown envelope version")
    return AESGCM(key).decrypt(raw[1:13], raw[13:], None)


def main():
    given = json.load(sys.stdin)
    upload = given["upload"]
    fragment = given["fragment"]
    secret = base64.urlsafe_b64decode(fragment + "=" * (-len(fragment) % 4))
    kek = hash_secret_raw(
        given["password"].encode("utf-8"),
        base64.b64decode(upload["salt"]),
        time_cost=2,
        memory_cost=19456,
        parallelism=1,
        hash_len=32,
        type=Type.ID,
    )
    wrapping_key = HKDF(
        algorithm=hashes.SHA256(), length=32, salt=None, info=b"corvanta-secure-send-v1"
    ).derive(kek + secret)
    try:
        content_key = open_envelope(wrapping_key, upload["wrappedCek"])
    except InvalidTag:
        sys.exit(2)
    attachments = []
    for item in upload["attachments"]:
        meta = json.loads(open_envelope(content_key, item["metaBlob"]))
        data = open_envelope(content_key, item["blob"])
        attachments.append(
            {"name": meta["name"], "mime": meta["mime"], "size": item["size"],
             "bytes": base64.b64encode(data).decode("ascii")}
        )
    body = open_envelope(content_key, upload["bodyBlob"]).decode("utf-8")
    json.dump({"bodyHtml": body, "attachments": attachments}, sys.stdout)


main()

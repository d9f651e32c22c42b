import { execFileSync } from "node:child_process";

export interface ReceivedMessage {
  subject: string;
  inReplyTo: string;
  /** The From and Reply-To headers as Python writes them back ("Name <address>"). */
  from: string;
  replyTo: string;
  plain: string;
  html: string;
  attachments: { filename: string; contentType: string; size: number }[];
}

// Python's own e-mail package reads the bytes, so the check does not trust our MIME code.
const READER = `
import email, email.policy, json, sys
message = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
out = {"subject": str(message["subject"] or ""), "inReplyTo": str(message["in-reply-to"] or ""),
       "from": str(message["from"] or ""), "replyTo": str(message["reply-to"] or ""),
       "plain": "", "html": "", "attachments": []}
for part in message.walk():
    if part.is_multipart():
        continue
    if part.get_filename():
        out["attachments"].append({"filename": part.get_filename(), "contentType": part.get_content_type(),
                                   "size": len(part.get_payload(decode=True) or b"")})
    elif part.get_content_type() == "text/plain":
        out["plain"] += part.get_content()
    elif part.get_content_type() == "text/html":
        out["html"] += part.get_content()
print(json.dumps(out))
`;

/** The parts of a received message, read by Python's e-mail package. */
export function readMessage(bytes: Buffer): ReceivedMessage {
  return JSON.parse(
    execFileSync("python3", ["-c", READER], { input: bytes, encoding: "utf8" }),
  ) as ReceivedMessage;
}

export interface ReceivedEnvelope {
  /** Lower-case header name to its unfolded value, for the names asked for. */
  headers: Record<string, string>;
  /** Each named part's SHA-256 (hex) of its decoded bytes, in order. */
  attachments: { filename: string; sha256: string }[];
}

const ENVELOPE_READER = `
import email, email.policy, hashlib, json, sys
names = json.loads(sys.argv[1])
message = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
out = {"headers": {name: str(message[name] or "") for name in names}, "attachments": []}
for part in message.walk():
    if not part.is_multipart() and part.get_filename():
        out["attachments"].append({"filename": part.get_filename(),
                                   "sha256": hashlib.sha256(part.get_payload(decode=True) or b"").hexdigest()})
print(json.dumps(out))
`;

/** The named headers and the attachments' digests of a received message, read by Python's e-mail package. */
export function readEnvelope(bytes: Buffer, headerNames: readonly string[]): ReceivedEnvelope {
  return JSON.parse(
    execFileSync(
      "python3",
      ["-c", ENVELOPE_READER, JSON.stringify(headerNames.map((n) => n.toLowerCase()))],
      {
        input: bytes,
        encoding: "utf8",
      },
    ),
  ) as ReceivedEnvelope;
}

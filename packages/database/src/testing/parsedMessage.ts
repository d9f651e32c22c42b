import { execFileSync } from "node:child_process";

/** A message as Python's `email` package reads it: an independent parser. */
export interface ParsedMessage {
  /** Header names as written, values decoded (RFC 2047). */
  headers: Array<[string, string]>;
  /** Leaf parts in order: content type, file name, decoded bytes (base64 here). */
  parts: Array<{ type: string; filename: string | null; disposition: string | null; bytes: string }>;
}

// Reads a JSON list of base64 messages: one interpreter for all of a test's messages.
const SCRIPT = `
import base64, email, json, sys
from email import policy
def parse(raw):
    message = email.message_from_bytes(raw, policy=policy.default)
    parts = []
    for part in message.walk():
        if part.is_multipart():
            continue
        parts.append({
            "type": part.get_content_type(),
            "filename": part.get_filename(),
            "disposition": part.get_content_disposition(),
            "bytes": base64.b64encode(part.get_payload(decode=True) or b"").decode("ascii"),
        })
    return {"headers": [[k, str(v)] for k, v in message.items()], "parts": parts}
print(json.dumps([parse(base64.b64decode(raw)) for raw in json.load(sys.stdin)]))
`;

export function parseAllWithPython(raws: readonly Buffer[]): ParsedMessage[] {
  const input = JSON.stringify(raws.map((raw) => raw.toString("base64")));
  return JSON.parse(execFileSync("python3", ["-c", SCRIPT], { input, encoding: "utf8" })) as ParsedMessage[];
}

export function parseWithPython(raw: Buffer): ParsedMessage {
  return parseAllWithPython([raw])[0] as ParsedMessage;
}

export function headerOf(parsed: ParsedMessage, name: string): string | undefined {
  return parsed.headers.find(([key]) => key.toLowerCase() === name.toLowerCase())?.[1];
}

export function partBytes(part: ParsedMessage["parts"][number] | undefined): Buffer {
  return Buffer.from(part?.bytes ?? "", "base64");
}

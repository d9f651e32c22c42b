// The IMAP response parser's cost on long lines: 1, 10 and 40 MiB lines fed
// in 16 KiB chunks (the size of the socket bridge's reads), as a "* SEARCH"
// answer of many UIDs and as a FETCH whose body arrives as one literal.
// Prints one JSON line: milliseconds per size and the 40-to-10 MiB ratio
// (linear cost gives about 4).
import { it } from "vitest";

import {
  ImapLineParser,
  parseFetchFields,
  parseSearchNumbers,
  type ImapResponse,
} from "../../packages/core/src/adapters/imap/parser";

const MIB = 1024 * 1024;
const CHUNK = 16 * 1024;
const SIZES_MIB = [1, 10, 40];
const RUNS = 3;

/** A "* SEARCH" line of about `bytes` octets. */
function searchLine(bytes: number): string {
  const uids: string[] = [];
  let length = "* SEARCH".length;
  for (let uid = 1; length < bytes; uid++) {
    const text = String(uid);
    uids.push(text);
    length += text.length + 1;
  }
  return `* SEARCH ${uids.join(" ")}\r\nA1 OK done\r\n`;
}

/** A FETCH response with a body literal of `bytes` octets. */
function fetchWithLiteral(bytes: number): string {
  const body = 'Some "quoted" text \\ and (parentheses).\r\n'.repeat(Math.ceil(bytes / 41)).slice(0, bytes);
  return `* 1 FETCH (UID 7 BODY[] {${body.length}}\r\n${body} FLAGS (\\Seen))\r\nA1 OK done\r\n`;
}

/** Milliseconds to frame `wire` in 16 KiB chunks and read what the client reads of it; best of RUNS. */
function cost(wire: string, read: (response: ImapResponse) => void): number {
  const chunks: string[] = [];
  for (let at = 0; at < wire.length; at += CHUNK) chunks.push(wire.slice(at, at + CHUNK));
  let best = Infinity;
  for (let run = 0; run < RUNS; run++) {
    const parser = new ImapLineParser(read);
    const started = performance.now();
    for (const chunk of chunks) parser.feed(chunk);
    best = Math.min(best, performance.now() - started);
  }
  return best;
}

it("costs time linear in the line's length", () => {
  const result: Record<string, unknown> = { name: "imap parser cost, 16 KiB chunks" };
  for (const [label, make, read] of [
    [
      "search",
      searchLine,
      (response: ImapResponse) => {
        if (response.command === "SEARCH") parseSearchNumbers(response.rest);
      },
    ],
    [
      "literal",
      fetchWithLiteral,
      (response: ImapResponse) => {
        if (response.tag === "*") parseFetchFields(`${response.command} ${response.rest}`);
      },
    ],
  ] as const) {
    const times = SIZES_MIB.map((size) => Math.round(cost(make(size * MIB), read)));
    const ms = Object.fromEntries(SIZES_MIB.map((size, index) => [`${size}MiB`, times[index]]));
    const [, tenMib = 1, fortyMib = 0] = times;
    result[label] = { ms, ratio40to10: Number((fortyMib / Math.max(1, tenMib)).toFixed(2)) };
  }
  console.log(JSON.stringify(result));
});

import { afterEach, describe, expect, it } from "vitest";

import { resetLogSink, setLogSink } from "../../observability/logger";
import { parseBodystructure } from "./bodystructure";
import {
  ImapLineParser,
  MAX_IMAP_LINE_OCTETS,
  MAX_IMAP_LITERAL_OCTETS,
  parseFetchFields,
  parseFetchResponse,
  parseFlags,
  parseListResponse,
  parseSearchNumbers,
  parseEsearchAll,
  parseVanishedUids,
  type ImapResponse,
  type LiteralCapture,
} from "./parser";
import type { ReceivedChunk } from "../../platform/nativeTcpTransport";

function framed(chunks: string[]): { responses: ImapResponse[]; parser: ImapLineParser } {
  const responses: ImapResponse[] = [];
  const parser = new ImapLineParser((response) => responses.push(response));
  for (const chunk of chunks) parser.feed(chunk);
  return { responses, parser };
}

/** Every way of cutting `text` into three pieces. */
function threeWaySplits(text: string): string[][] {
  const splits: string[][] = [];
  for (let a = 0; a <= text.length; a++) {
    for (let b = a; b <= text.length; b++) splits.push([text.slice(0, a), text.slice(a, b), text.slice(b)]);
  }
  return splits;
}

describe("framing", () => {
  const fetchWithLiteral = "* 12 FETCH (UID 7 BODY[] {5}\r\nab\r\nc)\r\n";

  it("splices a literal into its line whatever the chunk boundaries", () => {
    for (const chunks of threeWaySplits(fetchWithLiteral)) {
      const { responses } = framed(chunks);
      expect(responses).toHaveLength(1);
      const [response] = responses as [ImapResponse];
      expect(response.command).toBe("12");
      expect(parseFetchFields(`${response.command} ${response.rest}`)).toEqual({
        UID: "7",
        "BODY[]": "ab\r\nc",
      });
    }
  });

  it("reports the octets still owed while a literal is incomplete", () => {
    const { responses, parser } = framed(["* 1 FETCH (BODY[] {10}\r\n", "abc"]);
    expect(responses).toEqual([]);
    expect(parser.pendingLiteralRemaining).toBe(7);
    parser.feed("defghij)\r\n");
    expect(parser.pendingLiteralRemaining).toBe(0);
    expect(responses).toHaveLength(1);
  });

  it("holds several literals in one response and keeps the text after each", () => {
    const { responses } = framed(['* LIST () "/" {3}\r\na b\r\n', "A1 OK done\r\n"]);
    expect(responses.map((r) => [r.tag, r.command, r.rest])).toEqual([
      ["*", "LIST", '() "/" {3}\r\na b'],
      ["A1", "OK", "done"],
    ]);
  });

  it.each([
    ["* 5 EXISTS", { tag: "*", command: "5", rest: "EXISTS" }],
    ["* ok [UIDNEXT 9] Predicted", { tag: "*", command: "OK", rest: "[UIDNEXT 9] Predicted" }],
    ["* VANISHED (EARLIER) 1:3", { tag: "*", command: "VANISHED", rest: "VANISHED (EARLIER) 1:3" }],
    ["+ idling", { tag: "+", command: "", rest: "idling" }],
    ["+", { tag: "+", command: "", rest: "" }],
    [
      "A12 no [TRYCREATE] Mailbox doesn't exist",
      { tag: "A12", command: "NO", rest: "[TRYCREATE] Mailbox doesn't exist" },
    ],
    ["A13 OK", { tag: "A13", command: "OK", rest: "" }],
  ])("reads %j", (line, expected) => {
    expect(framed([`${line}\r\n`]).responses).toEqual([{ ...expected, raw: line }]);
  });

  it("ignores empty lines and lines without a space", () => {
    expect(framed(["\r\n   \r\nGARBAGE\r\n"]).responses).toEqual([]);
  });

  it("keeps a line that arrives one byte at a time", () => {
    const line = "* OK [CAPABILITY IMAP4rev1 IDLE] ready\r\n";
    const { responses } = framed(line.split(""));
    expect(responses.map((r) => r.raw)).toEqual([line.trim()]);
  });
});

describe("literals are values", () => {
  /** Frames `wire` in one chunk and hands back its single response. */
  const only = (wire: string): ImapResponse => {
    const { responses } = framed([wire]);
    expect(responses).toHaveLength(1);
    return responses[0] as ImapResponse;
  };
  const awkward = 'a "b" (c) %\\d.pdf';

  const fieldsOf = (r: ImapResponse) => parseFetchFields(`${r.command} ${r.rest}`);

  it.each([
    [
      "a LIST name",
      `* LIST () "/" {${awkward.length}}\r\n${awkward}\r\n`,
      (r: ImapResponse) => parseListResponse(r.rest).name,
      awkward,
    ],
    [
      "a file name inside a BODYSTRUCTURE list",
      `* 1 FETCH (UID 3 BODYSTRUCTURE ("application" "pdf" ("name" {${awkward.length}}\r\n${awkward}) NIL NIL "base64" 4))\r\n`,
      (r: ImapResponse) => (parseBodystructure(fieldsOf(r).BODYSTRUCTURE ?? "") as unknown[][])[2]?.[1],
      awkward,
    ],
    [
      "a section literal followed by more items",
      '* 2 FETCH (BODY[] {14}\r\nsay "hi" \\ (x) UID 9 FLAGS (\\Seen))\r\n',
      fieldsOf,
      { "BODY[]": 'say "hi" \\ (x)', UID: "9", FLAGS: "(\\Seen)" },
    ],
    ["an empty literal", "* 2 FETCH (BODY[1] {0}\r\n UID 4)\r\n", fieldsOf, { "BODY[1]": "", UID: "4" }],
    [
      "a literal8 of octets, NUL and CRLF included",
      "* 2 FETCH (UID 4 BINARY[2] ~{5}\r\n\u0000a\r\nb)\r\n",
      fieldsOf,
      { UID: "4", "BINARY[2]": "\u0000a\r\nb" },
    ],
  ])("%s", (_what, wire, read, expected) => {
    expect(read(only(wire))).toEqual(expected);
  });

  it.each([
    ["a tagged reply", "A7 NO [ALERT] over quota {5}", { tag: "A7", command: "NO" }],
    ["an untagged OK", "* OK [ALERT] see {12}", { tag: "*", command: "OK" }],
    ["an untagged BYE", "* BYE going away {3}", { tag: "*", command: "BYE" }],
    ["a continuation", "+ send {4}", { tag: "+", command: "" }],
  ])("takes %s ending in braces as a line, not a literal", (_what, line, expected) => {
    const { responses, parser } = framed([`${line}\r\n`, "A8 OK next\r\n"]);
    expect(responses.map((r) => ({ tag: r.tag, command: r.command }))).toEqual([
      expected,
      { tag: "A8", command: "OK" },
    ]);
    expect(parser.pendingLiteralRemaining).toBe(0);
  });
});

describe("a literal taken as bytes", () => {
  // Every byte value a literal may hold, with the syntax it must not be read as.
  const content = "\u0000\u00ff)\r\n{3}\r\n\u0080~{1} (";
  const fetch = `* 3 FETCH (UID 9 BINARY[2] ~{${content.length}}\r\n${content} FLAGS (\\Seen))\r\n`;
  const codes = (text: string) => [...text].map((c) => c.charCodeAt(0));

  function capturing(item = "BINARY[2]") {
    const responses: ImapResponse[] = [];
    const parser = new ImapLineParser((response) => responses.push(response));
    const capture: LiteralCapture = parser.captureLiteral(item);
    return { responses, parser, capture };
  }

  /** A received chunk over `text`, counting how it is read; `decodes` false refuses (after writing junk). */
  function chunkOf(text: string, reads: { inPlace: number; asText: number }, decodes = true): ReceivedChunk {
    return {
      length: text.length,
      text: () => {
        reads.asText += 1;
        return text;
      },
      decodeInto: (target, offset) => {
        target.fill(0xee, offset, offset + text.length);
        if (!decodes) return false;
        reads.inPlace += 1;
        codes(text).forEach((code, n) => (target[offset + n] = code));
        return true;
      },
    };
  }

  const captured = async (capture: LiteralCapture) => {
    const bytes = capture.content ? await capture.content : null;
    return bytes && [...bytes];
  };

  const expectCaptured = async (subject: ReturnType<typeof capturing>) => {
    expect(await captured(subject.capture)).toEqual(codes(content));
    expect(subject.responses).toHaveLength(1);
    expect(parseFetchResponse(subject.responses[0] as ImapResponse)).toEqual({
      UID: "9",
      "BINARY[2]": "",
      FLAGS: "(\\Seen)",
    });
  };

  it("fills the bytes and leaves an empty literal in the text, whatever the chunk boundaries", async () => {
    for (const chunks of threeWaySplits(fetch)) {
      const subject = capturing();
      for (const chunk of chunks) subject.parser.feed(chunk);
      await expectCaptured(subject);
    }
  });

  it.each([1, 2, 5, 13, 40])(
    "decodes chunks of %i that lie wholly inside the literal in place, and reads the others as text",
    async (size) => {
      for (const decodes of [true, false]) {
        const subject = capturing();
        const reads = { inPlace: 0, asText: 0 };
        for (let at = 0; at < fetch.length; at += size) {
          subject.parser.feedChunk(chunkOf(fetch.slice(at, at + size), reads, decodes));
        }
        await expectCaptured(subject);
        const inside = Array.from({ length: Math.ceil(fetch.length / size) }, (_, n) => n * size).filter(
          (at) => at >= fetch.indexOf(content) && at + size <= fetch.indexOf(content) + content.length,
        ).length;
        expect(reads.inPlace).toBe(decodes ? inside : 0);
        expect(reads.inPlace + reads.asText).toBe(Math.ceil(fetch.length / size));
      }
    },
  );

  it.each([
    ["another item", "BODY[2]", "* 3 FETCH (UID 9 BINARY[2] {2}\r\nab)\r\n"],
    ["a longer section", "BINARY[2]", "* 3 FETCH (UID 9 BINARY[12] {2}\r\nab)\r\n"],
    ["a name that only ends the same", "BINARY[2]", "* 3 FETCH (UID 9 XBINARY[2] {2}\r\nab)\r\n"],
    ["a response that is not FETCH data", "BINARY[2]", '* LIST () "/" BINARY[2] {2}\r\nab\r\n'],
  ])("leaves %s in the text", (_, item, text) => {
    const subject = capturing(item);
    subject.parser.feed(text);
    expect(subject.capture.begun).toBe(false);
    expect(subject.capture.content).toBeNull();
    expect(subject.responses[0]?.raw).toContain("{2}\r\nab");
  });

  it("takes the first literal only, and none once released", async () => {
    const subject = capturing();
    const response = (uid: number, text: string) =>
      `* ${uid} FETCH (UID ${uid} BINARY[2] {${text.length}}\r\n${text})\r\n`;
    subject.parser.feed(response(1, "first") + response(2, "second"));
    subject.parser.releaseCapture(subject.capture);
    const later = subject.parser.captureLiteral("BINARY[2]");
    subject.parser.releaseCapture(later);
    subject.parser.feed(response(3, "third"));
    expect(await captured(subject.capture)).toEqual(codes("first"));
    expect(later.content).toBeNull();
    expect(subject.responses.map((each) => parseFetchResponse(each)["BINARY[2]"])).toEqual([
      "",
      "second",
      "third",
    ]);
  });

  it("takes a literal on a response's later line, and an empty literal as no bytes", async () => {
    const later = capturing();
    later.parser.feed("* 3 FETCH (BODY[HEADER] {2}\r\nab BINARY[2] {3}\r\nxyz UID 9)\r\n");
    expect(await captured(later.capture)).toEqual(codes("xyz"));
    expect(parseFetchResponse(later.responses[0] as ImapResponse)).toEqual({
      "BODY[HEADER]": "ab",
      "BINARY[2]": "",
      UID: "9",
    });
    const empty = capturing();
    empty.parser.feed("* 3 FETCH (UID 9 BINARY[2] ~{0}\r\n)\r\n");
    expect(await empty.capture.content).toEqual(new Uint8Array(0));
    expect(parseFetchResponse(empty.responses[0] as ImapResponse)).toEqual({ UID: "9", "BINARY[2]": "" });
  });
});

describe("limits", () => {
  /** Feeds `chunks` and reports the protocol error, if any, and what was emitted. */
  const run = (chunks: Iterable<string>): { error: string | null; responses: ImapResponse[] } => {
    const responses: ImapResponse[] = [];
    let error: string | null = null;
    const parser = new ImapLineParser((response) => responses.push(response));
    parser.onProtocolError = (message) => (error ??= message);
    for (const chunk of chunks) parser.feed(chunk);
    return { error, responses };
  };

  function* endlessLine(): Generator<string> {
    const piece = "x".repeat(1024 * 1024);
    for (let sent = 0; sent <= MAX_IMAP_LINE_OCTETS + piece.length; sent += piece.length) yield piece;
    yield "\r\nA1 OK late\r\n";
  }

  it.each([
    [
      "a literal announced past the limit",
      [`* 1 FETCH (BODY[] {${MAX_IMAP_LITERAL_OCTETS + 1}}\r\nabc`],
      /literal of \d+ octets/,
    ],
    [
      "a literal size of absurd length",
      ["* 1 FETCH (BODY[] {99999999999999999999}\r\n"],
      /literal of 9+ octets/,
    ],
    ["a line without CRLF past the limit", endlessLine(), /line of more than \d+ octets without CRLF/],
  ])("fails the stream on %s", (_what, chunks, message) => {
    const { error, responses } = run(chunks);
    expect(error).toMatch(message);
    expect(error).toMatch(/^IMAP protocol error: /);
    expect(responses).toEqual([]);
  });

  it("keeps a CRLF split between two chunks", () => {
    const { responses } = run(["* 3 EXISTS\r", "\nA1 OK x\r", "\n"]);
    expect(responses.map((r) => r.raw)).toEqual(["* 3 EXISTS", "A1 OK x"]);
  });

  it("accepts a literal of exactly the limit's size announced", () => {
    expect(run([`* 1 FETCH (BODY[] {${MAX_IMAP_LITERAL_OCTETS}}\r\n`]).error).toBeNull();
  });
});

describe("FETCH fields", () => {
  it.each([
    [
      "atoms and a list",
      "3 FETCH (UID 9 FLAGS (\\Seen $Pinned) RFC822.SIZE 120)",
      { UID: "9", FLAGS: "(\\Seen $Pinned)", "RFC822.SIZE": "120" },
    ],
    [
      "a quoted date",
      '1 FETCH (INTERNALDATE " 5-Mar-2024 08:00:00 +0100" UID 2)',
      { INTERNALDATE: " 5-Mar-2024 08:00:00 +0100", UID: "2" },
    ],
    ["NIL", "1 FETCH (X-GM-LABELS NIL UID 3)", { "X-GM-LABELS": "", UID: "3" }],
    [
      "a section with spaces in its key",
      "1 FETCH (BODY[HEADER.FIELDS (FROM TO)] From: a\r\n\r\n)",
      { "BODY[HEADER.FIELDS (FROM TO)]": "From: a\r\n\r\n" },
    ],
    [
      "a section whose content starts like a list",
      "1 FETCH (UID 4 BODY[1] (see attached) NIL)",
      { UID: "4", "BODY[1]": "(see attached) NIL" },
    ],
    [
      "a section whose content starts with Nil",
      "1 FETCH (BODY[1] Nilsson wrote:)",
      { "BODY[1]": "Nilsson wrote:" },
    ],
    ["a section the server has not (NIL), left out", "1 FETCH (UID 4 BODY[2] NIL)", { UID: "4" }],
    ["an empty section", "1 FETCH (UID 4 BODY[2] {0}\r\n)", { UID: "4", "BODY[2]": "" }],
    [
      "a list with parentheses in quotes",
      '1 FETCH (ENVELOPE ("a (b" NIL) UID 1)',
      { ENVELOPE: '("a (b" NIL)', UID: "1" },
    ],
    ["an unterminated quote", '1 FETCH (UID 1 X "no end', { UID: "1", X: "no end" }],
    ["an unbalanced list", "1 FETCH (FLAGS (\\Seen", { FLAGS: "(\\Seen" }],
    ["a literal marker left in the text", "UID 1 X {3}abc Y 2", { UID: "1", X: "abc", Y: "2" }],
    ["a literal marker without its brace", "UID 1 X {3abc", { UID: "1", X: "{3abc" }],
  ])("reads %s", (_what, text, expected) => {
    expect(parseFetchFields(text)).toEqual(expected);
  });

  it.each([
    [
      "a body after the header items",
      "* 3 FETCH (UID 9 BODY[] {6}\r\nab\r\ncd)",
      { UID: "9", "BODY[]": "ab\r\ncd" },
    ],
    [
      "a body that ends in a parenthesis",
      "* 3 FETCH (BODY[] {3}\r\n(x) UID 9)",
      { "BODY[]": "(x)", UID: "9" },
    ],
    [
      "a body holding a FETCH line of its own",
      "* 3 FETCH (BODY[] {14}\r\n* 4 FETCH (U 1 UID 9)",
      { "BODY[]": "* 4 FETCH (U 1", UID: "9" },
    ],
    ["the verb in lower case", "* 3 fetch (UID 9 FLAGS (\\Seen))", { UID: "9", FLAGS: "(\\Seen)" }],
    ["a group never closed", "* 3 FETCH (UID 9 FLAGS (\\Seen", { UID: "9", FLAGS: "(\\Seen" }],
    ["no items", "* 3 FETCH ()", {}],
    ["no space before the group", "* 3 FETCH(UID 9)", { "3": "FETCH(UID", "9)": "" }],
  ])("reads a framed response with %s as its whole text reads", (_what, wire, expected) => {
    const { responses } = framed([`${wire}\r\n`]);
    const [response] = responses as [ImapResponse];
    expect(parseFetchResponse(response)).toEqual(expected);
    expect(parseFetchResponse(response)).toEqual(parseFetchFields(`${response.command} ${response.rest}`));
  });

  it("keeps a key named __proto__ as an ordinary field", () => {
    const fields = parseFetchFields("__proto__ 1 UID 2");
    expect(Object.keys(fields)).toEqual(["__PROTO__", "UID"]);
  });
});

describe("flags and LIST", () => {
  it.each([
    ["(\\Seen \\Flagged)", ["\\Seen", "\\Flagged"]],
    ["FLAGS ()", []],
    ["no group", []],
  ])("flags of %j", (text, flags) => {
    expect(parseFlags(text)).toEqual(flags);
  });

  it.each([
    ['(\\HasChildren) "/" "INBOX"', { flags: ["\\HasChildren"], delimiter: "/", name: "INBOX" }],
    ["() NIL Archive", { flags: [], delimiter: "", name: "Archive" }],
    [
      '(\\Sent \\HasNoChildren) "." "Sent Items"',
      { flags: ["\\Sent", "\\HasNoChildren"], delimiter: ".", name: "Sent Items" },
    ],
    ['() "/" "say \\"hi\\" \\\\ there"', { flags: [], delimiter: "/", name: 'say "hi" \\ there' }],
    ["(\\Noselect) Work/Old", { flags: ["\\Noselect"], delimiter: "/", name: "Work/Old" }],
  ])("LIST %j", (rest, entry) => {
    expect(parseListResponse(rest)).toEqual(entry);
  });
});

describe("SEARCH numbers", () => {
  it.each([
    ["1 5 9", [1, 5, 9]],
    ["  2\t3  ", [2, 3]],
    ["4 x7 8 (MODSEQ 12)", [4, 8]],
    ["", []],
  ])("%j gives %j", (text, numbers) => {
    expect(parseSearchNumbers(text)).toEqual(numbers);
  });
});

describe("ESEARCH", () => {
  it.each([
    ['(TAG "A7") UID ALL 1:3,7', "A7", [1, 2, 3, 7]],
    ['(TAG "A8") UID ALL 9,5:4', "A8", [4, 5, 9]],
    ['(TAG "A9") UID', "A9", []],
    ["UID COUNT 2 ALL 3:4", null, [3, 4]],
  ])("%j answers %j with %j", (text, tag, uids) => {
    expect(parseEsearchAll(text)).toEqual({ tag, uids });
  });
});

describe("VANISHED", () => {
  const warnings: unknown[] = [];
  afterEach(() => {
    resetLogSink();
    warnings.length = 0;
  });

  it.each([
    ["VANISHED (EARLIER) 1:3,7", [1, 2, 3, 7]],
    ["VANISHED 4,2:2,*,x", [4, 2]],
    ["vanished (earlier) 5:1", []],
  ])("%j gives %j", (text, uids) => {
    expect(parseVanishedUids(text)).toEqual(uids);
  });

  it("drops a range a server could use to exhaust memory, with a warning", () => {
    setLogSink((level, _ns, message, data) => warnings.push({ level, message, data }));
    expect(parseVanishedUids("VANISHED 1:4294967295,9")).toEqual([9]);
    expect(warnings).toEqual([
      {
        level: "warn",
        message: "dropping oversized uid-set range",
        data: { from: 1, to: 4294967295, span: 4294967294, cap: 1_000_000 },
      },
    ]);
  });
});

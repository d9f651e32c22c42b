import { afterEach, describe, expect, it } from "vitest";

import { resetLogSink, setLogSink } from "../../observability/logger";
import {
  ImapLineParser,
  parseFetchFields,
  parseFlags,
  parseListResponse,
  parseVanishedUids,
  type ImapResponse,
} from "./parser";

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
      ["*", "LIST", '() "/" a b'],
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
    ["an empty section", "1 FETCH (UID 4 BODY[2] NIL)", { UID: "4", "BODY[2]": "" }],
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

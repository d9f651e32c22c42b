import { describe, expect, it } from "vitest";

import { parseRawHeaderBlock } from "./rawHeaders";

describe("parseRawHeaderBlock", () => {
  it.each<[string, string, Record<string, string>]>([
    ["lower-cases names and trims", "Subject :  Hi  \r\nFROM: a@b", { subject: "Hi", from: "a@b" }],
    ["joins a folded line with one space", "Subject: Hello  \r\n   folded  ", { subject: "Hello folded" }],
    ["joins a tab continuation", "To: a@b,\n\tc@d", { to: "a@b, c@d" }],
    ["keeps the last of a repeated header", "X-A: 1\nX-A: 2", { "x-a": "2" }],
    ["splits at the first colon", "Date: Mon, 1 Jan 2024 10:00:00", { date: "Mon, 1 Jan 2024 10:00:00" }],
    ["a line without a colon ends the header", "Subject: a\ngarbage\n continued", { subject: "a" }],
    ["a colon first starts nothing", ": nameless\n folded", {}],
    ["a continuation before any header is dropped", " orphan\nSubject: x", { subject: "x" }],
    ["stops at the empty line before a body", "Subject: x\r\n\r\nNot: a header", { subject: "x" }],
    ["an empty value stays", "X-Empty:", { "x-empty": "" }],
    [
      "keeps the topmost Authentication-Results, folded lines of a lower one skipped",
      "Authentication-Results: mx.local;\n spf=fail\nAuthentication-Results: forged; dmarc=pass\n dkim=pass",
      { "authentication-results": "mx.local; spf=fail" },
    ],
    [
      "keeps the topmost Return-Path",
      "Return-Path: <a@real>\nReturn-Path: <b@forged>",
      { "return-path": "<a@real>" },
    ],
  ])("%s", (_case, block, expected) => {
    expect(parseRawHeaderBlock(block)).toEqual(expected);
  });

  it("keeps a header named __proto__ as an ordinary key", () => {
    const headers = parseRawHeaderBlock("__proto__: x");
    expect(Object.getPrototypeOf(headers)).toBe(Object.prototype);
    expect(headers["__proto__"]).toBe("x");
  });
});

import { describe, expect, it } from "vitest";

import { MAX_SMTP_REPLY_LINE_OCTETS, SmtpReplyParser, type SmtpReply } from "./parser";

/** The replies of `input` fed whole, and fed split at every offset into two chunks. */
function framings(input: string): SmtpReply[][] {
  const whole = new SmtpReplyParser().feed(input);
  const split = Array.from({ length: input.length - 1 }, (_, at) => {
    const parser = new SmtpReplyParser();
    return [...parser.feed(input.slice(0, at + 1)), ...parser.feed(input.slice(at + 1))];
  });
  return [whole, ...split];
}

describe("SmtpReplyParser", () => {
  it.each<[string, string, SmtpReply[]]>([
    [
      "a one-line greeting",
      "220 mx.example.org ESMTP ready\r\n",
      [{ code: 220, lines: ["mx.example.org ESMTP ready"] }],
    ],
    [
      "a multi-line EHLO reply",
      "250-mx.example.org\r\n250-AUTH PLAIN LOGIN\r\n250-SIZE 35882577\r\n250 SMTPUTF8\r\n",
      [{ code: 250, lines: ["mx.example.org", "AUTH PLAIN LOGIN", "SIZE 35882577", "SMTPUTF8"] }],
    ],
    ["a bare code", "250\r\n", [{ code: 250, lines: [""] }]],
    [
      "two replies in one chunk",
      "250 OK\r\n354 go ahead\r\n",
      [
        { code: 250, lines: ["OK"] },
        { code: 354, lines: ["go ahead"] },
      ],
    ],
    [
      "a stray line with another code abandons the reply in progress",
      "250-first\r\n421-stray\r\n421 closing\r\n",
      [{ code: 421, lines: ["stray", "closing"] }],
    ],
    ["lines that are not replies", "hello\r\n25\r\nab1 x\r\n220 ok\r\n", [{ code: 220, lines: ["ok"] }]],
    ["a bare LF does not end a line", "250 a\nb\r\n", [{ code: 250, lines: ["a\nb"] }]],
    ["a line without its end", "250-half\r\n250 rest", []],
  ])("frames %s the same at every chunk boundary", (_what, input, replies) => {
    for (const framed of framings(input)) expect(framed).toEqual(replies);
  });

  it.each([
    ["after a complete reply", "220 go ahead\r\n", false],
    ["with a partial line after it", "220 go ahead\r\n250 fa", true],
    ["with a dropped line after it", "220 go ahead\r\nINJECTED\r\n", true],
    ["with a reply in progress after it", "220 go ahead\r\n250-fake\r\n", true],
  ])("knows whether input arrived %s", (_when, input, pending) => {
    const parser = new SmtpReplyParser();
    parser.feed(input);
    expect(parser.hasInputAfterLastReply()).toBe(pending);
  });
});

describe("SmtpReplyParser limits", () => {
  const big = "x".repeat(MAX_SMTP_REPLY_LINE_OCTETS);
  it.each([
    [
      "a line without CRLF past the limit",
      [`250 ${big}`, "xx"],
      /reply line of more than 65536 octets without CRLF/,
    ],
    ["a complete line past the limit", [`250 ${big}\r\n`], /reply line of 65540 octets/],
    [
      "a multi-line reply that never ends",
      Array.from({ length: 20 }, () => `250-${"y".repeat(60_000)}\r\n`),
      /reply of more than 1048576 octets/,
    ],
  ])("stops at %s", (_what, chunks, message) => {
    const parser = new SmtpReplyParser();
    const replies = chunks.flatMap((chunk) => parser.feed(chunk));
    expect(replies).toEqual([]);
    expect(parser.protocolError).toMatch(message);
    expect(parser.feed("250 OK\r\n")).toEqual([]);
  });
});

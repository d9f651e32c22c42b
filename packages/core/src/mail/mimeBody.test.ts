import { readFileSync } from "node:fs";

import PostalMime from "postal-mime";
import { describe, expect, it } from "vitest";

import { parseMimeBinary, parseMimeBody } from "./mimeBody";

const fixture = (name: string) =>
  new Uint8Array(readFileSync(new URL(`./fixtures/${name}`, import.meta.url)));

describe("parseMimeBody", () => {
  it("reads a plain message's text", async () => {
    const bodies = await parseMimeBody(fixture("plain.eml"));
    expect(bodies.html).toBeUndefined();
    expect(bodies.text).toContain("Do you like this message?");
  });

  it("decodes quoted-printable Latin-1 and base64 parts", async () => {
    const { text = "", html = "" } = await parseMimeBody(fixture("mixedEncodings.eml"));
    expect(text).toContain("\u00a1This is a Quoted Printable encoded message!");
    expect(text).toContain("This is a Base64 encoded message.");
    expect(text).toContain("This has no Content-Transfer-Encoding: header.");
    expect(html).toContain("\u00a1This is a Quoted Printable encoded message!");
  });

  it("finds both bodies inside a nested alternative", async () => {
    const { text = "", html = "" } = await parseMimeBody(fixture("nestedAlternative.eml"));
    expect(html).toContain("<TITLE>Some removed HTML</TITLE>");
    expect(text).toContain("Some removed test.");
    expect(text).not.toContain("base64");
  });

  it("reads a UTF-8 body given as text", async () => {
    const raw = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\nGrüße\r\n";
    expect((await parseMimeBody(raw)).text?.trim()).toBe("Grüße");
  });

  const bodyOf = (contentType: string) =>
    `Subject: x\r\nContent-Type:${contentType}\r\nContent-Transfer-Encoding: 8bit\r\n\r\nthe body text\r\n`;

  it.each([
    ["text with no subtype", " text"],
    ["text with no subtype and a charset", " text; charset=us-ascii"],
    ["a media type that cannot be read", " ???"],
    ["an empty media type", ""],
    ["a subtype with no type", " /plain"],
  ])("reads %s as plain text and keeps the body", async (_case, contentType) => {
    const { text, html } = await parseMimeBody(bodyOf(contentType));
    expect(text?.trim()).toBe("the body text");
    expect(html).toBeUndefined();
  });

  it("reads an unreadable part type inside a multipart as plain text, in its own charset", async () => {
    const raw =
      'Content-Type: multipart/mixed; boundary="b"\r\n\r\n--b\r\nContent-Type: text; charset=iso-8859-1\r\n' +
      "Content-Transfer-Encoding: quoted-printable\r\n\r\ncaf=E9\r\n--b--\r\n";
    const bytes = new TextEncoder().encode(raw);
    expect((await parseMimeBody(bytes)).text?.trim()).toBe("café");
  });
});

describe("parseMimeBinary", () => {
  /** The one-character-per-byte string a socket delivers for these bytes. */
  const binaryOf = (bytes: Uint8Array) => String.fromCharCode(...bytes);

  it.each([
    ["UTF-8 8bit bytes", "Content-Type: text/plain; charset=utf-8\r\n\r\nGrüße €\r\n", "Grüße €"],
    ["a part type that cannot be read", "Content-Type: text; charset=utf-8\r\n\r\nnaïve\r\n", "naïve"],
    [
      "Latin-1 quoted-printable in a multipart",
      'Content-Type: multipart/mixed; boundary="b"\r\n\r\n--b\r\nContent-Type: text; charset=iso-8859-1\r\n' +
        "Content-Transfer-Encoding: quoted-printable\r\n\r\ncaf=E9\r\n--b--\r\n",
      "café",
    ],
    [
      "a part type that cannot be read after address fields",
      "From: a@example.org\r\nTo: b@example.org\r\nContent-Type: text; charset=utf-8\r\n\r\nnaïve\r\n",
      "naïve",
    ],
  ])("reads %s as the same bytes given to parseMimeBody", async (_case, raw, expected) => {
    const bytes = new TextEncoder().encode(raw);
    const fromBinary = await parseMimeBinary(binaryOf(bytes));
    expect(fromBinary.text?.trim()).toBe(expected);
    expect(fromBinary).toEqual(await parseMimeBody(bytes));
  });
});

describe("the bodies of a message with address fields", () => {
  const addressed = (lineBreak: string, rest: string) =>
    [
      "From: =?utf-8?q?J=C3=B6rg?= <jorg@example.org>",
      "To: a@example.org,",
      "  b@example.org",
      "Subject: plan",
      "Cc: c@example.org",
      "Reply-To: r@example.org",
      "Delivered-To: me@example.org",
      "Return-Path: <bounce@example.org>",
      rest,
    ].join(lineBreak);
  const forwarded = [
    "MIME-Version: 1.0",
    'Content-Type: multipart/mixed; boundary="b"',
    "",
    "--b",
    "Content-Type: text/plain",
    "",
    "see below",
    "--b",
    "Content-Type: message/rfc822",
    "",
    "From: inner@example.org",
    "To: other@example.org",
    "Subject: inner",
    "",
    "the inner body",
    "--b--",
    "",
  ].join("\r\n");
  const alternative = [
    'Content-Type: multipart/alternative; boundary="a"',
    "",
    "--a",
    "Content-Type: text/plain; charset=utf-8",
    "",
    "To: the team, a line of the body",
    "--a",
    "Content-Type: text/html; charset=utf-8",
    "",
    "<p>To: the team</p>",
    "--a--",
    "",
  ].join("\r\n");

  it.each([
    [
      "a plain body whose lines look like fields",
      addressed("\r\n", "\r\nTo: not a field\r\nFrom: nor this\r\n"),
    ],
    ["LF line breaks", addressed("\n", "\nthe body\n")],
    ["a forwarded message, whose own fields stay", addressed("\r\n", forwarded)],
    ["two bodies", addressed("\r\n", alternative)],
    ["no header at all", "\r\nFrom: a body line\r\n"],
    ["lone CRs, which break no line", "Subject: x\rTo: a@example.org\r\n\r\nbody\rTo: b\r\n"],
    ["a header and no body", addressed("\r\n", "")],
    [
      "a header without address fields",
      "Subject: x\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nGrüße €\r\n",
    ],
    [
      "8-bit bytes after the address fields",
      addressed("\r\n", "Content-Type: text/plain; charset=utf-8\r\n\r\nGrüße €, naïve\r\n"),
    ],
  ])("are the parser's own for the whole message: %s", async (_case, raw) => {
    const whole = await PostalMime.parse(raw);
    const expected = {
      ...(whole.html !== undefined && { html: whole.html }),
      ...(whole.text !== undefined && { text: whole.text }),
    };
    expect(await parseMimeBody(raw)).toEqual(expected);
    expect(await parseMimeBinary(String.fromCharCode(...new TextEncoder().encode(raw)))).toEqual(expected);
  });
});

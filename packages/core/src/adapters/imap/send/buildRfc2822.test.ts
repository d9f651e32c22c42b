import PostalMime from "postal-mime";
import { describe, expect, it } from "vitest";

import type { Attachment } from "../../../models/attachment";
import { buildRfc2822, type Rfc2822Input } from "./buildRfc2822";
import { encodeHeaderText, formatAddress, formatRfc5322Date } from "./headerEncoding";

const NOW = new Date(Date.UTC(2026, 11, 15, 9, 30, 5));

const base: Rfc2822Input = {
  from: { email: "ann@example.org", name: "Ann Example" },
  to: [{ email: "bob@example.net" }],
  cc: [],
  bcc: [],
  subject: "Hello",
  bodyText: "Hi Bob",
};

function file(filename: string, bytes: number[], more: Partial<Attachment> = {}): Attachment {
  return {
    id: "",
    filename,
    contentType: "application/pdf",
    size: bytes.length,
    inline: false,
    contentId: null,
    data: new Uint8Array(bytes),
    ...more,
  };
}

function headerBlock(message: string): string[] {
  return message.slice(0, message.indexOf("\r\n\r\n")).split("\r\n");
}

const parse = (message: string) => PostalMime.parse(message);

describe("buildRfc2822", () => {
  it("writes a plain message as one 8bit text/plain part with the headers in order", () => {
    const message = buildRfc2822(
      {
        ...base,
        cc: [{ email: "carol@example.com" }],
        bcc: [{ email: "hidden@example.com" }],
        messageId: "<abc@corvanta.app>",
        inReplyTo: "<parent@example.net>",
        references: ["<root@example.net>", "<parent@example.net>"],
      },
      { now: NOW },
    );
    expect(headerBlock(message).map((line) => line.slice(0, line.indexOf(":")))).toEqual([
      "From",
      "To",
      "Cc",
      "Subject",
      "Date",
      "MIME-Version",
      "X-Mailer",
      "Message-ID",
      "In-Reply-To",
      "References",
      "Content-Type",
      "Content-Transfer-Encoding",
    ]);
    expect(message).toContain(
      '\r\nContent-Type: text/plain; charset="UTF-8"\r\nContent-Transfer-Encoding: 8bit\r\n\r\nHi Bob',
    );
    expect(message).toContain("\r\nReferences: <root@example.net> <parent@example.net>\r\n");
    expect(message).not.toMatch(/hidden@example\.com/);
    expect(message).not.toMatch(/^Bcc:/im);
  });

  it("writes the Date header of the build time", async () => {
    const message = buildRfc2822(base, { now: NOW });
    expect(headerBlock(message)).toContain(`Date: ${formatRfc5322Date(NOW)}`);
    expect(new Date((await parse(message)).date as string).getTime()).toBe(NOW.getTime());
  });

  it.each([
    ["no name", { email: "a@x.org" }, "a@x.org"],
    ["an ASCII name", { email: "a@x.org", name: "Ann Lee" }, '"Ann Lee" <a@x.org>'],
    [
      "a quote and a backslash",
      { email: "a@x.org", name: 'Ann "A\\L" Lee' },
      '"Ann \\"A\\\\L\\" Lee" <a@x.org>',
    ],
    ["a line break", { email: "a@x.org", name: "Ann\r\nBcc: x@evil" }, '"Ann  Bcc: x@evil" <a@x.org>'],
    ["an accent", { email: "a@x.org", name: "José" }, "=?UTF-8?B?Sm9zw6k=?= <a@x.org>"],
  ])("formats an address with %s", (_case, address, expected) => {
    expect(formatAddress(address)).toBe(expected);
  });

  it.each([
    ["ASCII stays as it is", "Quarterly report", "Quarterly report"],
    ["umlauts become one UTF-8 B word", "Grüße", "=?UTF-8?B?R3LDvMOfZQ==?="],
  ])("encodes a subject: %s", (_case, subject, expected) => {
    expect(headerBlock(buildRfc2822({ ...base, subject }))).toContain(`Subject: ${expected}`);
  });

  it("keeps encoded words within 75 characters, whole characters each, folded, and reading back the same", async () => {
    const subject = "Ünïcödé ".repeat(12) + "😀 done";
    const message = buildRfc2822({ ...base, subject });
    const encoded = encodeHeaderText(subject);
    const words = encoded.split("\r\n ");
    expect(words.length).toBeGreaterThan(1);
    for (const word of words) {
      expect(word.length).toBeLessThanOrEqual(75);
      const bytes = Buffer.from(/^=\?UTF-8\?B\?(.*)\?=$/.exec(word)?.[1] as string, "base64");
      expect(bytes.toString("utf8")).not.toContain("\ufffd");
    }
    expect((await parse(message)).subject).toBe(subject);
  });

  it("makes every header value one line", () => {
    const message = buildRfc2822({
      ...base,
      subject: "Hi\r\nBcc: victim@example.com",
      inReplyTo: "<a@b>\r\nX-Injected: 1",
    });
    const headers = headerBlock(message);
    expect(headers).toContain("Subject: Hi Bcc: victim@example.com");
    expect(headers).toContain("In-Reply-To: <a@b> X-Injected: 1");
    expect(headers.some((line) => /^(Bcc|X-Injected):/i.test(line))).toBe(false);
  });

  it("writes Reply-To after From as one line, and none when it is empty", async () => {
    const message = buildRfc2822({
      ...base,
      replyTo: [{ email: "desk@example.org\r\nBcc: victim@example.com" }],
    });
    const headers = headerBlock(message);
    expect(headers.slice(0, 3).map((line) => line.slice(0, line.indexOf(":")))).toEqual([
      "From",
      "Reply-To",
      "To",
    ]);
    expect(headers.some((line) => /^Bcc:/i.test(line))).toBe(false);
    expect(
      (await parse(buildRfc2822({ ...base, replyTo: [{ email: "desk@example.org" }] }))).replyTo,
    ).toEqual([{ address: "desk@example.org", name: "" }]);
    expect(buildRfc2822({ ...base, replyTo: [{ email: "  " }] })).not.toMatch(/^Reply-To:/im);
  });

  it("leaves out a Message-ID that cannot stand in a header", () => {
    expect(buildRfc2822({ ...base, messageId: "  " })).not.toMatch(/Message-ID/);
    expect(buildRfc2822({ ...base, messageId: "<a b@c>" })).not.toMatch(/Message-ID/);
  });

  it("turns every line break of the bodies into CRLF", async () => {
    const message = buildRfc2822({
      ...base,
      bodyText: "one\ntwo\rthree\r\nfour",
      bodyHtml: "<p>a</p>\n<p>b</p>",
    });
    expect(message.replace(/\r\n/g, "")).not.toMatch(/[\r\n]/);
    const parsed = await parse(message);
    expect(parsed.text?.trimEnd()).toBe("one\r\ntwo\r\nthree\r\nfour".replace(/\r\n/g, "\n"));
  });

  it("writes text and HTML as multipart/alternative with its own boundary", async () => {
    const message = buildRfc2822({ ...base, bodyText: "plain é", bodyHtml: "<p>rich é</p>" }, { now: NOW });
    const boundary = /boundary="(==CorvantaAlt-[0-9a-z]+-[0-9a-z]{8})"/.exec(message)?.[1];
    expect(boundary).toContain(`==CorvantaAlt-${NOW.getTime().toString(36)}-`);
    expect(message).toContain(`\r\n--${boundary}\r\nContent-Type: text/plain; charset="UTF-8"`);
    expect(message).toContain(`\r\n--${boundary}\r\nContent-Type: text/html; charset="UTF-8"`);
    expect(message.endsWith(`--${boundary}--`)).toBe(true);
    const parsed = await parse(message);
    expect([parsed.text?.trim(), parsed.html?.trim()]).toEqual(["plain é", "<p>rich é</p>"]);
  });

  it("writes attachments as base64 in 76-character lines inside multipart/mixed, byte for byte", async () => {
    const bytes = Array.from({ length: 300 }, (_, i) => (i * 7) % 256);
    const message = buildRfc2822({
      ...base,
      bodyHtml: '<p><img src="cid:logo"></p>',
      attachments: [
        file('re"port\\ q1\r\n.pdf', bytes),
        file("logo.png", [137, 80, 78, 71], { contentType: "image/png", inline: true, contentId: "<logo>" }),
        file("empty.txt", []),
      ],
    });
    expect(message).toMatch(
      /^Content-Type: multipart\/mixed; boundary="==CorvantaMixed-[0-9a-z]+-[0-9a-z]{8}"$/m,
    );
    expect(message).toContain('Content-Type: application/pdf; name="re\\"port\\\\ q1  .pdf"');
    expect(message).toContain('Content-Disposition: attachment; filename="re\\"port\\\\ q1  .pdf"');
    expect(message).toContain('Content-ID: <logo>\r\nContent-Disposition: inline; filename="logo.png"');
    expect(message).not.toContain("empty.txt");
    const base64Lines = message.split("\r\n").filter((line) => /^[A-Za-z0-9+/=]{40,}$/.test(line));
    expect(base64Lines.slice(0, -1).every((line) => line.length === 76)).toBe(true);

    const parsed = await parse(message);
    expect(parsed.html).toContain("cid:logo");
    expect(parsed.attachments.map((a) => [a.filename, a.disposition, a.contentId ?? null])).toEqual([
      ['re"port\\ q1  .pdf', "attachment", null],
      ["logo.png", "inline", "<logo>"],
    ]);
    expect(Array.from(new Uint8Array(parsed.attachments[0]?.content as ArrayBuffer))).toEqual(bytes);
  });

  it("writes only text and attachments without an alternative part when there is no HTML", async () => {
    const message = buildRfc2822({ ...base, attachments: [file("a.bin", [1, 2, 3])] });
    expect(message).not.toContain("multipart/alternative");
    expect(message).toMatch(
      /--==CorvantaMixed-\S+\r\nContent-Type: text\/plain; charset="UTF-8"\r\nContent-Transfer-Encoding: 8bit\r\n\r\nHi Bob\r\n--/,
    );
  });

  it("writes a body with a line over 998 octets as quoted-printable and reads it back unchanged", async () => {
    const long = "é".repeat(600) + " end";
    const message = buildRfc2822({ ...base, bodyText: `short line\r\n${long}`, bodyHtml: "<p>fine</p>" });
    expect(message.split("\r\n").every((line) => line.length <= 998)).toBe(true);
    expect(message).toMatch(/text\/plain; charset="UTF-8"\r\nContent-Transfer-Encoding: quoted-printable/);
    expect(message).toMatch(/text\/html; charset="UTF-8"\r\nContent-Transfer-Encoding: 8bit/);
    expect((await parse(message)).text).toBe(`short line\n${long}`);
  });
});

import { describe, expect, it } from "vitest";

import { toUtf8BinaryString } from "../../mail/utf8Binary";
import { extractAttachments, parseBodystructure } from "./bodystructure";

const id = (part: string) => `INBOX\u00007\u0000${part}`;
const attachmentsOf = (text: string) => extractAttachments(parseBodystructure(text), id);

describe("parseBodystructure", () => {
  it("reads lists, quoted strings with escapes, NIL, atoms and literals", () => {
    expect(parseBodystructure('("TEXT" "a \\"b\\"" nil 12 {3}\r\nx y (NESTED))')).toEqual([
      "TEXT",
      'a "b"',
      null,
      "12",
      "x y",
      ["NESTED"],
    ]);
  });

  it("ends an unclosed list at the end of the text", () => {
    expect(parseBodystructure('(("a" "b"')).toEqual([["a", "b"]]);
  });
});

describe("extractAttachments", () => {
  const plain = '("TEXT" "PLAIN" ("CHARSET" "utf-8") NIL NIL "7BIT" 42 3 NIL NIL NIL NIL)';
  const pngNamed = '("IMAGE" "PNG" ("NAME" "chart.png") NIL NIL "BASE64" 1000 NIL NIL NIL NIL)';

  it.each([
    ["a single text/plain part", plain, []],
    [
      "an inline part without a file name",
      '("IMAGE" "GIF" NIL "<logo@x>" NIL "BASE64" 400 NIL ("INLINE" NIL) NIL NIL)',
      [],
    ],
    [
      "a text/html part with a name but no disposition",
      '("TEXT" "HTML" ("NAME" "x.html") NIL NIL "7BIT" 9 1 NIL NIL NIL NIL)',
      [],
    ],
  ])("finds nothing in %s", (_what, text, expected) => {
    expect(attachmentsOf(text)).toEqual(expected);
  });

  it("names a lone part with a name parameter after it, with the decoded size of base64", () => {
    expect(attachmentsOf(pngNamed)).toEqual([
      {
        id: id("1"),
        filename: "chart.png",
        contentType: "image/png",
        size: 750,
        inline: false,
        contentId: null,
      },
    ]);
  });

  it("numbers the parts of nested multiparts and reads each disposition at its place", () => {
    const tree =
      `(${plain}` +
      `(("TEXT" "CALENDAR" NIL NIL NIL "7BIT" 10 1 NIL ("ATTACHMENT" ("FILENAME" "invite.ics")) NIL NIL)` +
      ` ("IMAGE" "JPEG" NIL "<img1@x>" NIL "BASE64" 800 NIL ("inline" ("filename" "photo.jpg")) NIL NIL)` +
      ` "RELATED" NIL NIL NIL)` +
      ` ("APPLICATION" "OCTET-STREAM" NIL NIL NIL "7BIT" 5 NIL ("ATTACHMENT" NIL) NIL NIL)` +
      ` "MIXED" ("BOUNDARY" "b1") NIL NIL NIL)`;
    expect(attachmentsOf(tree)).toEqual([
      {
        id: id("2.1"),
        filename: "invite.ics",
        contentType: "text/calendar",
        size: 10,
        inline: false,
        contentId: null,
      },
      {
        id: id("2.2"),
        filename: "photo.jpg",
        contentType: "image/jpeg",
        size: 600,
        inline: true,
        contentId: "img1@x",
      },
      {
        id: id("3"),
        filename: "attachment-3",
        contentType: "application/octet-stream",
        size: 5,
        inline: false,
        contentId: null,
      },
    ]);
  });

  it("reads the disposition of a message/rfc822 part after its envelope, body and lines", () => {
    const forwarded =
      `(${plain} ("MESSAGE" "RFC822" NIL NIL NIL "7BIT" 300 (NIL "Fwd" NIL NIL NIL NIL NIL NIL NIL NIL) ${plain} 9` +
      ` NIL ("ATTACHMENT" ("FILENAME" "fwd.eml")) NIL NIL) "MIXED" NIL NIL NIL)`;
    expect(attachmentsOf(forwarded).map((a) => [a.id, a.filename, a.contentType])).toEqual([
      [id("2"), "fwd.eml", "message/rfc822"],
    ]);
  });

  it("counts a size that is not a number as 0", () => {
    const odd = '("APPLICATION" "PDF" ("NAME" "a.pdf") NIL NIL "7BIT" many NIL NIL NIL NIL)';
    expect(attachmentsOf(odd)[0]?.size).toBe(0);
  });

  /** A PDF part whose type and disposition parameter lists are given as BODYSTRUCTURE text. */
  const pdf = (typeParameters: string, disposition = "NIL") =>
    `("APPLICATION" "PDF" ${typeParameters} NIL NIL "BASE64" 4 NIL ${disposition} NIL NIL)`;

  it.each([
    [
      "an extended filename",
      pdf("NIL", `("ATTACHMENT" ("FILENAME*" "UTF-8''%C3%BCber%20uns.pdf"))`),
      "über uns.pdf",
    ],
    [
      "filename continuations, extended and plain",
      pdf("NIL", `("ATTACHMENT" ("filename*1" " Bericht.pdf" "filename*0*" "utf-8'de'Gr%C3%BC%C3%9Fe"))`),
      "Grüße Bericht.pdf",
    ],
    [
      "continuations of extended sections only",
      pdf("NIL", `("ATTACHMENT" ("FILENAME*0*" "UTF-8''%E6%97%A5" "FILENAME*1*" "%E6%9C%AC.txt"))`),
      "日本.txt",
    ],
    [
      "a name given only as name*, with no disposition",
      pdf(`("NAME*" "iso-8859-1''caf%E9.pdf")`),
      "café.pdf",
    ],
    [
      "the extended form over a plain one of the same name",
      pdf(`("NAME" "fallback.pdf" "NAME*" "utf-8''%C3%A9.pdf")`),
      "é.pdf",
    ],
    ["an encoded-word name", pdf(`("NAME" "=?UTF-8?B?w7xiZXIucGRm?=")`), "über.pdf"],
    [
      "an encoded-word filename",
      pdf("NIL", `("ATTACHMENT" ("FILENAME" "=?iso-8859-1?Q?r=E9sum=E9.pdf?="))`),
      "résumé.pdf",
    ],
    ["a raw UTF-8 name", pdf(`("NAME" "${toUtf8BinaryString("Grüße.pdf")}")`), "Grüße.pdf"],
    ["an unknown charset, read as UTF-8", pdf(`("NAME*" "x-unknown''%C3%A4.pdf")`), "ä.pdf"],
  ])("decodes %s", (_case, text, filename) => {
    expect(attachmentsOf(text).map((a) => a.filename)).toEqual([filename]);
  });
});

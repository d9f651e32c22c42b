import { describe, expect, it } from "vitest";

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
});

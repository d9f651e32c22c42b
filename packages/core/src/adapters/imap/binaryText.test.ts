import { describe, expect, it } from "vitest";

import { decodeTransferEncoding } from "./binaryText";

const octets = (binary: string) => Uint8Array.from(binary, (c) => c.charCodeAt(0));

describe("a part's bytes decoded by its transfer encoding", () => {
  it.each([
    ["base64 with line breaks", "QUJD\r\nREVG\r\n", "base64", "ABCDEF"],
    ["base64 with a vertical tab and a no-break space", "QU\u000bJD\u00a0REVG", "BASE64 ", "ABCDEF"],
    ["no encoding, where it is base64", "QUJD", null, "ABC"],
    ["no encoding, where it is not base64", "plain: text", null, "plain: text"],
    ["base64 that is not, kept as it came", "QU=D", "base64", "QU=D"],
    ["quoted-printable", "caf=C3=A9 =3D=\r\nsoft", "quoted-printable", "caf\u00c3\u00a9 =soft"],
    ["8bit", "na\u00efve", "8bit", "na\u00efve"],
  ])("%s", (_, content, encoding, expected) => {
    expect([...decodeTransferEncoding(octets(content), encoding)]).toEqual([...octets(expected)]);
  });
});

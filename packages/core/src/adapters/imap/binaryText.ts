import { decodeBase64, decodeBase64Ascii } from "../../utils/base64";
import { binaryToBytes, bytesToBinary } from "../../utils/binaryString";

export { binaryToBytes };

/** Base64 with any white space in it; null when it is not base64. */
export function decodeBase64Binary(text: string): Uint8Array | null {
  // The rarer white space (a vertical tab, a no-break space) is taken out
  // first only where the plain reading refuses it.
  return decodeBase64(text) ?? decodeBase64(text.replace(/\s+/g, ""));
}

/** Quoted-printable (RFC 2045 §6.7): soft line breaks removed, "=XX" as the byte XX. */
export function decodeQuotedPrintableBinary(text: string): Uint8Array {
  const unfolded = text.replace(/[ \t]+(?=\r?\n)/g, "").replace(/=\r?\n/g, "");
  const bytes: number[] = [];
  for (let i = 0; i < unfolded.length; i++) {
    const hex = unfolded[i] === "=" ? unfolded.slice(i + 1, i + 3) : "";
    if (/^[0-9A-Fa-f]{2}$/.test(hex)) {
      bytes.push(parseInt(hex, 16));
      i += 2;
    } else {
      bytes.push(unfolded.charCodeAt(i) & 0xff);
    }
  }
  return Uint8Array.from(bytes);
}

/** The white space `\s` matches in a binary string, as bytes: what a base64 reading may skip. */
const isWhiteSpaceByte = (byte: number) => (byte >= 0x09 && byte <= 0x0d) || byte === 0x20 || byte === 0xa0;

/** As `decodeBase64Binary`, for base64 that came as bytes. */
function decodeBase64Octets(octets: Uint8Array): Uint8Array | null {
  return decodeBase64Ascii(octets) ?? decodeBase64Ascii(octets.filter((byte) => !isWhiteSpaceByte(byte)));
}

/**
 * A part's content (its bytes as the server sent them) as its
 * Content-Transfer-Encoding says: identity for 7bit, 8bit, binary and other
 * names. With no known encoding (no structure), base64 when it decodes, else
 * identity.
 */
export function decodeTransferEncoding(content: Uint8Array, encoding: string | null): Uint8Array {
  switch (encoding?.trim().toLowerCase()) {
    case undefined:
    case "base64":
      return decodeBase64Octets(content) ?? content;
    case "quoted-printable":
      return decodeQuotedPrintableBinary(bytesToBinary(content));
    default:
      return content;
  }
}

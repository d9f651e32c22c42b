import { decodeBase64 } from "../../utils/base64";
import { binaryToBytes } from "../../utils/binaryString";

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

/**
 * A part's content as its Content-Transfer-Encoding says: identity for 7bit,
 * 8bit, binary and other names. With no known encoding (no structure), base64
 * when it decodes, else identity.
 */
export function decodeTransferEncoding(content: string, encoding: string | null): Uint8Array {
  switch (encoding?.trim().toLowerCase()) {
    case undefined:
    case "base64":
      return decodeBase64Binary(content) ?? binaryToBytes(content);
    case "quoted-printable":
      return decodeQuotedPrintableBinary(content);
    default:
      return binaryToBytes(content);
  }
}

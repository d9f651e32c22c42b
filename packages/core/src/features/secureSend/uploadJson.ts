import { bytesToBase64Ascii } from "../../utils/base64";
import { utf8Encode } from "../../utils/utf8";

/** A sealed upload before its text form: the salt and every envelope as bytes. */
export interface SealedUploadParts {
  salt: Uint8Array;
  wrappedCek: Uint8Array;
  bodyBlob: Uint8Array;
  hint: string;
  attachments: { size: number; metaBlob: Uint8Array; blob: Uint8Array }[];
  expiresAt: number;
}

/**
 * The upload's JSON as UTF-8, byte for byte what `JSON.stringify` gives for
 * its text form, with each envelope's base64 written straight in: the
 * megabytes of ciphertext never become a string to be serialised and
 * encoded again.
 */
export function encodeUploadJson(parts: SealedUploadParts): Uint8Array {
  const pieces: Uint8Array[] = [];
  const text = (value: string) => pieces.push(utf8Encode(value));
  const base64 = (bytes: Uint8Array) => pieces.push(bytesToBase64Ascii(bytes));
  text('{"salt":"');
  base64(parts.salt);
  text('","wrappedCek":"');
  base64(parts.wrappedCek);
  text('","bodyBlob":"');
  base64(parts.bodyBlob);
  text(`","hint":${JSON.stringify(parts.hint)},"attachments":[`);
  parts.attachments.forEach((attachment, index) => {
    text(`${index > 0 ? "," : ""}{"size":${JSON.stringify(attachment.size)},"metaBlob":"`);
    base64(attachment.metaBlob);
    text('","blob":"');
    base64(attachment.blob);
    text('"}');
  });
  text(`],"expiresAt":${JSON.stringify(parts.expiresAt)}}`);
  const json = new Uint8Array(pieces.reduce((length, piece) => length + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    json.set(piece, at);
    at += piece.length;
  }
  return json;
}

import { binaryToBytes, decodeBase64Binary, decodeQuotedPrintableBinary } from "./binaryText";
import { utf8Decode } from "../../utils/utf8";

export interface SimpleBodies {
  text: string;
  html: string;
}

const BLANK_LINE = "\r\n\r\n";

function headerValue(head: string, name: string): string {
  const match = new RegExp(`^${name}:[ \\t]*([^\\r\\n]*(?:\\r?\\n[ \\t][^\\r\\n]*)*)`, "im").exec(head);
  return match ? (match[1] as string).replace(/\r?\n[ \t]/g, " ").trim() : "";
}

function split(source: string): { head: string; body: string } {
  const at = source.indexOf(BLANK_LINE);
  return at < 0 ? { head: source, body: "" } : { head: source.slice(0, at), body: source.slice(at + 4) };
}

function decodePiece(body: string, encoding: string): string {
  const kind = encoding.toLowerCase();
  if (kind === "base64") {
    const bytes = decodeBase64Binary(body);
    return bytes === null ? body : utf8Decode(bytes);
  }
  if (kind === "quoted-printable") return utf8Decode(decodeQuotedPrintableBinary(body));
  return utf8Decode(binaryToBytes(body));
}

/**
 * Bodies of a raw message (a binary string) when the MIME parser fails: the
 * first text/plain and text/html piece of a multipart body, else the whole
 * body by the top Content-Type.
 */
export function simpleBodies(source: string): SimpleBodies {
  const { head, body } = split(source);
  const contentType = headerValue(head, "Content-Type");
  const boundary = /boundary="?([^";]+)"?/i.exec(contentType)?.[1];
  const result: SimpleBodies = { text: "", html: "" };
  if (/^multipart\//i.test(contentType) && boundary) {
    for (const piece of body.split(`--${boundary}`).slice(1)) {
      const parts = split(piece.replace(/^\r?\n/, ""));
      const type = headerValue(parts.head, "Content-Type").toLowerCase();
      const content = decodePiece(
        parts.body.replace(/--\s*$/, "").trim(),
        headerValue(parts.head, "Content-Transfer-Encoding"),
      );
      if (type.startsWith("text/plain") && result.text === "") result.text = content;
      else if (type.startsWith("text/html") && result.html === "") result.html = content;
    }
    return result;
  }
  const content = utf8Decode(binaryToBytes(body));
  if (/^text\/html/i.test(contentType)) result.html = content;
  else result.text = content;
  return result;
}

import PostalMime from "postal-mime";

export interface MimeBodies {
  html?: string;
  text?: string;
}

/**
 * The HTML and plain-text bodies of a raw message. Text input is read as
 * UTF-8: a byte-per-character string from a socket must be passed as bytes.
 */
export async function parseMimeBody(rfc822: string | Uint8Array | ArrayBuffer): Promise<MimeBodies> {
  const parsed = await PostalMime.parse(rfc822, { attachmentEncoding: "arraybuffer" });
  return {
    ...(parsed.html !== undefined && { html: parsed.html }),
    ...(parsed.text !== undefined && { text: parsed.text }),
  };
}

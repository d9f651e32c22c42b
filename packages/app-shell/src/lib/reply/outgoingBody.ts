import { decodeHtmlAttribute, escapeHtmlAttribute, isHttpUrl } from "@corvanta/core/rendering/htmlAttribute";

import { stripSignatureEntityMarker } from "../signatures/signatureBlock";

const IMAGE_TAG = /<img\b((?:"[^"]*"|'[^']*'|[^'">])*)>/gi;
const ORIGINAL_SRC = /\sdata-original-src\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))/i;
const SRC = /\ssrc\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]+)/i;

/**
 * Images held back while composing get their own sources again, so the
 * recipient sees the quote as it was sent; only web addresses are put back.
 */
export function restoreHeldBackImages(html: string): string {
  return html.replace(IMAGE_TAG, (whole, attributes: string) => {
    const match = ORIGINAL_SRC.exec(attributes);
    if (!match) return whole;
    const original = decodeHtmlAttribute(match[1] ?? match[2] ?? match[3] ?? "").trim();
    const rest = attributes.replace(ORIGINAL_SRC, "");
    if (!isHttpUrl(original)) return `<img${rest}>`;
    const src = ` src="${escapeHtmlAttribute(original)}"`;
    return SRC.test(rest) ? `<img${rest.replace(SRC, src)}>` : `<img${src}${rest}>`;
  });
}

/** The HTML body as it is sent or saved. */
export const outgoingBodyHtml = (html: string): string =>
  restoreHeldBackImages(stripSignatureEntityMarker(html));

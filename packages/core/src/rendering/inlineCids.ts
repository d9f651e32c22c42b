import type { Attachment } from "../models/attachment";
import { TRANSPARENT_PNG_DATA_URL } from "./placeholders";

const CID_SRC = /(src=)(["'])(cid:([^"']*))\2/gi;

/**
 * Inline `cid:` images of a body turned into `data:` URLs. Each distinct id
 * is resolved once, all in parallel; one that cannot be had (no such part,
 * a failing resolver, an abort) becomes a transparent pixel so the rest of
 * the body still renders.
 */
export async function inlineCids(
  html: string,
  attachments: readonly Attachment[],
  resolve: (attachment: Attachment) => Promise<string>,
  signal?: AbortSignal,
): Promise<string> {
  const ids = new Set<string>();
  for (const match of html.matchAll(CID_SRC)) ids.add(match[4] ?? "");
  if (ids.size === 0) return html;
  const byContentId = new Map<string, Attachment>();
  for (const attachment of attachments) {
    if (!attachment.contentId) continue;
    byContentId.set(attachment.contentId, attachment);
    // Parts carry the id in angle brackets; references never do.
    byContentId.set(attachment.contentId.replace(/^<(.*)>$/, "$1"), attachment);
  }
  const resolved = new Map<string, string>();
  await Promise.all(
    [...ids].map(async (id) => {
      const attachment = byContentId.get(id);
      let url = TRANSPARENT_PNG_DATA_URL;
      if (attachment && !signal?.aborted) {
        try {
          url = await resolve(attachment);
        } catch {
          url = TRANSPARENT_PNG_DATA_URL;
        }
        if (signal?.aborted) url = TRANSPARENT_PNG_DATA_URL;
      }
      resolved.set(id, url);
    }),
  );
  return html.replace(
    CID_SRC,
    (_all, attr: string, quote: string, _cid: string, id: string) =>
      `${attr}${quote}${resolved.get(id) ?? TRANSPARENT_PNG_DATA_URL}${quote}`,
  );
}

import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { Email } from "@corvanta/core/models/email";
import { bytesToDataUrl } from "@corvanta/core/rendering/imageBytes";
import { inlineCids } from "@corvanta/core/rendering/inlineCids";
import { getCachedInlineDataUrl, inlineDataUrlKey } from "@corvanta/core/rendering/inlineDataUrlCache";
import type { CachedAttachmentRows } from "@corvanta/core/rendering/resolveEmailHtml";

export interface CidImageSources {
  adapter?: Pick<EmailAdapter, "downloadBlob"> | null;
  /** The store's selected content, when it is this message its rows say which bytes the blob store holds. */
  selectedContent?: CachedAttachmentRows | null;
  readBlob?: (blobRef: string) => Promise<Uint8Array | null>;
}

const QUOTED_CID_IMAGE = /<img\b[^>]*\ssrc\s*=\s*["']\s*cid:/i;

/**
 * The message with the `cid:` images of its HTML as `data:` URLs, so the
 * quote shows them and the reply carries them. Each comes from the reading
 * pane's session cache, else the blob store, else the account's adapter;
 * one that cannot be had becomes a transparent pixel.
 */
export async function resolveCidImagesForReply<
  T extends Pick<Email, "id" | "accountId" | "bodyHtml" | "attachments">,
>(message: T, sources: CidImageSources): Promise<T> {
  if (!QUOTED_CID_IMAGE.test(message.bodyHtml)) return message;
  const selected =
    sources.selectedContent?.accountId === message.accountId &&
    sources.selectedContent.messageId === message.id
      ? sources.selectedContent
      : null;
  try {
    const bodyHtml = await inlineCids(message.bodyHtml, message.attachments, async (attachment) => {
      const cached = getCachedInlineDataUrl(inlineDataUrlKey(message.accountId, message.id, attachment.id));
      if (cached !== undefined) return cached;
      const blobRef = selected?.rows.find((row) => row.id === attachment.id)?.blobRef;
      const stored = blobRef && sources.readBlob ? await sources.readBlob(blobRef) : null;
      if (stored) return bytesToDataUrl(stored, attachment.contentType);
      if (!sources.adapter) throw new Error("no adapter to fetch the inline image");
      const bytes = await sources.adapter.downloadBlob(
        attachment.id,
        attachment.contentType,
        attachment.filename || "blob",
      );
      return bytesToDataUrl(bytes, attachment.contentType);
    });
    return { ...message, bodyHtml };
  } catch {
    return message;
  }
}

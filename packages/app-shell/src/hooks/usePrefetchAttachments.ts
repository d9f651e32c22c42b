import { useEffect } from "react";

import type { Email } from "@corvanta/core/models/email";
import { getSaveToDownloads } from "@corvanta/core/platform/downloads";
import { getDatabase } from "@corvanta/database/databaseSlot";

import { useInboxStore } from "../stores/inboxStore";
import { attachmentKey, loadAttachmentContent } from "./attachmentBytes";
import { attachmentBlobStore, useAttachmentAdapter } from "./useAttachmentContent";

export const MAX_CONCURRENT_DOWNLOADS = 2;

/** Attachments saved to the downloads folder in this run. */
const saved = new Set<string>();

/** With automatic download on, saves the open message's attachments to the downloads folder. */
export function usePrefetchAttachments(email: Email | null): void {
  const enabled = useInboxStore((state) => state.autoDownloadAttachments);
  const adapter = useAttachmentAdapter(email?.accountId ?? null);

  useEffect(() => {
    if (!enabled || !email || !adapter) return undefined;
    let cancelled = false;
    const context = { accountId: email.accountId, emailId: email.id };
    const queue = email.attachments.filter(
      (attachment) => !attachment.inline && !saved.has(attachmentKey(attachment, context)),
    );
    const worker = async () => {
      for (let attachment = queue.shift(); attachment && !cancelled; attachment = queue.shift()) {
        try {
          const content = await loadAttachmentContent(attachment, context, {
            blobs: attachmentBlobStore(),
            db: getDatabase(),
            adapter,
          });
          if (cancelled || !content.bytes) continue;
          await getSaveToDownloads()(
            content.bytes,
            attachment.filename || attachment.id,
            attachment.contentType,
          );
          saved.add(attachmentKey(attachment, context));
        } catch (error) {
          console.warn("[autoDownload] failed for", attachment.filename || attachment.id, error);
        }
      }
    };
    for (let i = 0; i < Math.min(MAX_CONCURRENT_DOWNLOADS, queue.length); i++) void worker();
    return () => {
      cancelled = true;
    };
  }, [enabled, email, adapter]);
}

import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { ImageBlobSource } from "@corvanta/core/rendering/remoteResolverMap";
import type { BodyResolutionDeps, CachedAttachmentRows } from "@corvanta/core/rendering/resolveEmailHtml";
import type { ImageProxyClient } from "@corvanta/core/rendering/imageProxySlot";
import type { BlobStore } from "@corvanta/core/sync/blobs/blobStore";
import type { Database } from "@corvanta/database/database";

import type { ConnectedAccount } from "../../stores/inbox/accountTypes";
import type { CachedEmailContent } from "../../stores/inbox/cacheEquality";
import { findEntry } from "../../stores/inbox/accountRegistryModel";
import type { EmailBodySources } from "./useEmailBodyEnvironment";

/** The adapter that fetches a body's parts: its own account's, else the focused account's. */
export function resolveHtmlAdapter(
  accounts: readonly ConnectedAccount[],
  accountId: string,
  focusedAccountId: string | null,
): EmailAdapter | null {
  const own = findEntry(accounts, accountId)?.adapter;
  if (own) return own;
  return focusedAccountId ? (findEntry(accounts, focusedAccountId)?.adapter ?? null) : null;
}

/** The selected message's attachment rows, as the resolver keys its inline images by them. */
export function cachedAttachmentRows(content: CachedEmailContent | null): CachedAttachmentRows | null {
  if (!content) return null;
  return {
    accountId: content.accountId,
    messageId: content.emailId,
    rows: content.attachments.map((row) => ({ id: row.id, blobRef: row.blobRef })),
  };
}

const blobSource = (blobs: BlobStore): ImageBlobSource => ({
  fileUri: (sha) => blobs.getFileUri(sha),
  read: (sha) => blobs.readBytes(sha),
});

export interface BodySourceInputs {
  db: Pick<Database, "senderPermissions" | "remoteImages">;
  blobs: BlobStore;
  accounts: readonly ConnectedAccount[];
  focusedAccountId: string | null;
  cachedContent: CachedEmailContent | null;
  imageProxy: ImageProxyClient | null;
}

/**
 * What the message body reads and fetches through: the sender permissions and
 * the remote image cache of the mail store, the blob store's bytes, and the
 * adapter that downloads inline parts. Without an adapter nothing is fetched
 * and every remote image stays a placeholder.
 */
export function buildEmailBodySources(inputs: BodySourceInputs): EmailBodySources {
  const { db, accounts, focusedAccountId } = inputs;
  const blobs = blobSource(inputs.blobs);
  const cachedAttachments = cachedAttachmentRows(inputs.cachedContent);
  return {
    senderPermissions: db.senderPermissions,
    resolutionDeps(accountId: string): BodyResolutionDeps {
      const adapter = resolveHtmlAdapter(accounts, accountId, focusedAccountId);
      if (!adapter) return {};
      return {
        downloadBlob: (attachmentId, contentType, filename) =>
          adapter.downloadBlob(attachmentId, contentType, filename),
        remoteImageStore: { remoteImages: db.remoteImages, blobs },
        readBlob: blobs.read,
        imageProxy: inputs.imageProxy,
        cachedAttachments,
      };
    },
  };
}

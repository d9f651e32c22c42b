import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { Attachment } from "@corvanta/core/models/attachment";
import type { BlobStore } from "@corvanta/core/sync/blobs/blobStore";
import type { Database } from "@corvanta/database/database";

/** Above this size a file-backed blob is handed out as its file, without bytes. */
export const FILE_BACKED_BLOB_THRESHOLD = 262_144;

export interface AttachmentContentContext {
  accountId: string;
  emailId: string;
}

export interface AttachmentContent {
  bytes: Uint8Array | null;
  fileUri: string | null;
  /** A stored still image's one-time address, in place of its bytes (see `LoadOptions`). */
  imageUrl?: string;
}

export interface LoadOptions {
  /**
   * The caller shows a still image and needs no bytes: above the file-backed
   * threshold a stored one comes as an address the image element loads from
   * the host, so its megabytes never cross the bridge as text.
   */
  stillImage?: boolean;
}

export interface AttachmentSources {
  blobs: BlobStore;
  db: Pick<Database, "attachments">;
  adapter: EmailAdapter | null;
}

/** The blob of each attachment seen in this run, by account, message and attachment id. */
const hotShas = new Map<string, string>();

export function attachmentKey(
  attachment: Pick<Attachment, "id">,
  context: AttachmentContentContext | null,
): string {
  return context ? `${context.accountId}|${context.emailId}|${attachment.id}` : attachment.id;
}

/**
 * Downloads still being written to the store, by the same key: a request
 * meanwhile is served their bytes instead of downloading them again.
 */
const beingStored = new Map<string, Uint8Array>();

/** For tests: a new run. */
export function forgetHotAttachmentBlobs(): void {
  hotShas.clear();
  beingStored.clear();
}

/** The stored blob by the size rule, or null when it is gone. */
async function fromBlob(
  blobs: BlobStore,
  sha: string,
  declaredSize: number,
  options: LoadOptions,
): Promise<AttachmentContent | null> {
  const large = declaredSize > FILE_BACKED_BLOB_THRESHOLD;
  if (large && options.stillImage) {
    const imageUrl = await blobs.imageUrl(sha);
    if (imageUrl) return { bytes: null, fileUri: null, imageUrl };
  }
  const fileUri = await blobs.getFileUri(sha);
  if (fileUri && large) return { bytes: null, fileUri };
  const bytes = await blobs.readBytes(sha);
  return bytes ? { bytes, fileUri } : null;
}

/**
 * Time enough for a download's preview to show: the engine decodes and
 * paints a 10 MB image about a tenth of a second after its bytes are in.
 * Storing the bytes copies them on the page's thread (to hash them, and to
 * send them to the store), which before then would hold the preview's own
 * loading back.
 */
const SHOWING_MS = 1_000;

/** Runs `work` once what was asked for is shown: after `SHOWING_MS`, at the page's next idle moment (within two seconds). */
const afterShowing = (work: () => void): void => {
  setTimeout(() => {
    if (typeof requestIdleCallback === "function") requestIdleCallback(work, { timeout: 2_000 });
    else work();
  }, SHOWING_MS);
};

/**
 * Stores a download and remembers it on its row, so the next launch need not
 * download it again. A failure only costs that: the bytes were already shown.
 */
async function storeDownloaded(
  key: string,
  bytes: Uint8Array,
  attachment: Attachment,
  context: AttachmentContentContext | null,
  sources: AttachmentSources,
): Promise<void> {
  try {
    const { sha } = await sources.blobs.put(bytes, attachment.contentType);
    hotShas.set(key, sha);
    if (context)
      await sources.db.attachments.setBlobRef(context.accountId, context.emailId, attachment.id, sha);
  } catch (error) {
    console.warn("[attachments] a downloaded attachment could not be stored:", error);
  } finally {
    beingStored.delete(key);
  }
}

/**
 * An attachment's bytes: from this run's memory of its blob, then its stored
 * row's blob, then the provider. A download is answered at once and stored
 * behind it (writing megabytes to the store takes seconds).
 */
export async function loadAttachmentContent(
  attachment: Attachment,
  context: AttachmentContentContext | null,
  sources: AttachmentSources,
  options: LoadOptions = {},
): Promise<AttachmentContent> {
  const key = attachmentKey(attachment, context);
  const downloaded = beingStored.get(key);
  if (downloaded) return { bytes: downloaded, fileUri: null };
  const hot = hotShas.get(key);
  if (hot) {
    const found = await fromBlob(sources.blobs, hot, attachment.size, options);
    if (found) return found;
    hotShas.delete(key);
  }
  if (context) {
    try {
      const rows = await sources.db.attachments.listForEmail(context.accountId, context.emailId);
      const sha = rows.find((row) => row.id === attachment.id)?.blobRef ?? null;
      if (sha) {
        const found = await fromBlob(sources.blobs, sha, attachment.size, options);
        if (found) {
          hotShas.set(key, sha);
          return found;
        }
        await sources.db.attachments.setBlobRef(context.accountId, context.emailId, attachment.id, null);
      }
    } catch {
      // The provider still has it.
    }
  }
  if (!sources.adapter) throw new Error("No adapter available");
  const bytes = await sources.adapter.downloadBlob(
    attachment.id,
    attachment.contentType,
    attachment.filename || "blob",
  );
  // Writing megabytes to the store holds the page's thread for a while: the attachment is shown first.
  beingStored.set(key, bytes);
  afterShowing(() => void storeDownloaded(key, bytes, attachment, context, sources));
  return { bytes, fileUri: null };
}

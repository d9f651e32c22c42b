import { useEffect, useState } from "react";

import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { Attachment } from "@corvanta/core/models/attachment";
import { getDatabase } from "@corvanta/database/databaseSlot";

import { useInboxStore } from "../stores/inboxStore";
import { getBlobStore, hasBlobStore, initWebBlobStore } from "../sync/blobStoreRegistry";
import {
  type AttachmentContentContext,
  type AttachmentSources,
  type LoadOptions,
  loadAttachmentContent,
} from "./attachmentBytes";

export interface UseAttachmentContentResult {
  bytes: Uint8Array | null;
  /** A file-backed blob's "file://" address; always null here, where blobs live in their rows. */
  fileUri: string | null;
  /** A stored still image's one-time address, in place of its bytes, when asked for. */
  imageUrl?: string;
  loading: boolean;
  error: string | null;
}

const IDLE: UseAttachmentContentResult = { bytes: null, fileUri: null, loading: false, error: null };

export const attachmentBlobStore = () => (hasBlobStore() ? getBlobStore() : initWebBlobStore());

/** The context account's adapter, or the active one without a context. */
export function useAttachmentAdapter(accountId: string | null): EmailAdapter | null {
  return useInboxStore((state) =>
    accountId === null
      ? state.adapter
      : (state.accounts.find((entry) => entry.account.id === accountId)?.adapter ?? null),
  );
}

const sourcesFor = (adapter: EmailAdapter | null): AttachmentSources => ({
  blobs: attachmentBlobStore(),
  db: getDatabase(),
  adapter,
});

/** The attachment's bytes themselves, for a caller that was given an image's address instead. */
export async function readAttachmentBytes(
  attachment: Attachment,
  context: AttachmentContentContext | null,
  adapter: EmailAdapter | null,
): Promise<Uint8Array> {
  const { bytes } = await loadAttachmentContent(attachment, context, sourcesFor(adapter));
  if (!bytes) throw new Error("No bytes for this attachment");
  return bytes;
}

/** An attachment's bytes for showing or saving, from the caches first. */
export function useAttachmentContent(
  attachment: Attachment | null,
  context: AttachmentContentContext | null,
  enabled = true,
  options: LoadOptions = {},
): UseAttachmentContentResult {
  const stillImage = options.stillImage === true;
  const adapter = useAttachmentAdapter(context?.accountId ?? null);
  const [result, setResult] = useState<UseAttachmentContentResult>(IDLE);
  const contextKey = context ? `${context.accountId}|${context.emailId}` : "";
  const [request, setRequest] = useState<unknown[]>([]);
  const current = [attachment, contextKey, adapter, enabled, stillImage];
  if (current.some((value, index) => value !== request[index])) {
    // A new request: what was in flight is discarded, and it starts loading.
    setRequest(current);
    setResult(enabled && attachment ? { ...IDLE, loading: true } : IDLE);
  }

  useEffect(() => {
    if (!enabled || !attachment) return undefined;
    let cancelled = false;
    loadAttachmentContent(attachment, context, sourcesFor(adapter), { stillImage }).then(
      (content) => !cancelled && setResult({ ...content, loading: false, error: null }),
      (error: unknown) =>
        !cancelled && setResult({ ...IDLE, error: error instanceof Error ? error.message : String(error) }),
    );
    return () => {
      cancelled = true;
    };
    // The context is keyed by its ids: a new object for the same message changes nothing.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [attachment, contextKey, adapter, enabled, stillImage]);

  return result;
}

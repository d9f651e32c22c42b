import type { Attachment } from "@corvanta/core/models/attachment";

/** The attachment's bytes in memory, or a stored file to copy. */
export type AttachmentSaveSource = Uint8Array | { filePath: string };

/** Saves an attachment where the user chooses; answers the saved path, throws "Save cancelled" on cancel. */
export type SaveToDownloadsImpl = (attachment: Attachment, source: AttachmentSaveSource) => Promise<string>;

let impl: SaveToDownloadsImpl | null = null;

export function registerSaveToDownloads(next: SaveToDownloadsImpl): void {
  impl = next;
}

export function resetSaveToDownloadsImpl(): void {
  impl = null;
}

export function saveToDownloads(attachment: Attachment, source: AttachmentSaveSource): Promise<string> {
  if (!impl) {
    throw new Error(
      "[app-shell] saveToDownloads not registered — call registerSaveToDownloads() in bootstrap",
    );
  }
  return impl(attachment, source);
}

export const SAVE_CANCELLED = "Save cancelled";

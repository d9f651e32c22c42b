/** Where a sender's picture was looked up. */
export type SenderPhotoSource = "domain" | "google-person" | "owa-user";

export const SENDER_PHOTO_SOURCES: readonly SenderPhotoSource[] = ["domain", "google-person", "owa-user"];

/** A looked-up picture: the blob's hash, or null when nothing was found. */
export interface SenderPhotoEntry {
  sha: string | null;
  fetchedAt: number;
}

export interface SenderPhotoRow extends SenderPhotoEntry {
  source: SenderPhotoSource;
  key: string;
}

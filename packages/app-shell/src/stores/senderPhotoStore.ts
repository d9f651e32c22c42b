import { create } from "zustand";

import type { SenderPhotoEntry, SenderPhotoRow, SenderPhotoSource } from "@corvanta/core/models/senderPhoto";

import { photoKey } from "../lib/senderAvatars/resolveSenderAvatar";

export interface SenderPhotoState {
  /** "{source}|{key}" -> the looked-up picture. */
  photos: ReadonlyMap<string, SenderPhotoEntry>;
  /** Replaces the whole map with the table's rows. */
  hydrate(rows: readonly SenderPhotoRow[]): void;
  upsert(source: SenderPhotoSource, key: string, entry: SenderPhotoEntry): void;
  /** Drops entries fetched before `cutoff`; the map stays the same object when none is. */
  evictOlderThan(cutoff: number): void;
}

export const useSenderPhotoStore = create<SenderPhotoState>()((set) => ({
  photos: new Map(),
  hydrate: (rows) =>
    set({
      photos: new Map(
        rows.map((row) => [photoKey(row.source, row.key), { sha: row.sha, fetchedAt: row.fetchedAt }]),
      ),
    }),
  upsert: (source, key, entry) =>
    set((state) => ({ photos: new Map(state.photos).set(photoKey(source, key), entry) })),
  evictOlderThan: (cutoff) =>
    set((state) => {
      const kept = [...state.photos].filter(([, entry]) => entry.fetchedAt >= cutoff);
      return kept.length === state.photos.size ? state : { photos: new Map(kept) };
    }),
}));

/** The synchronous read of the in-memory store. */
export function lookupSenderPhoto(
  state: Pick<SenderPhotoState, "photos">,
  source: SenderPhotoSource,
  key: string,
): SenderPhotoEntry | undefined {
  return state.photos.get(photoKey(source, key.toLowerCase()));
}

import { getPlatformFetch } from "@corvanta/core/platform/platformFetch";
import type { BlobStore } from "@corvanta/core/sync/blobs/blobStore";
import { bytesToBase64 } from "@corvanta/core/utils/base64";
import { SENDER_PHOTO_SOURCES } from "@corvanta/core/models/senderPhoto";
import type { Database } from "@corvanta/database/database";
import { getDatabase } from "@corvanta/database/databaseSlot";

import { GooglePeoplePhotoFetcher, OwaUserPhotoFetcher } from "../lib/senderAvatars/accountPhotoFetchers";
import { setAvatarFetchers } from "../lib/senderAvatars/avatarFetchers";
import { setBlobUriResolver } from "../lib/senderAvatars/blobUriCache";
import { checkedIconServiceBase, DomainIconFetcher } from "../lib/senderAvatars/domainIconFetcher";
import { repairSenderPhotoOrphans } from "../lib/senderAvatars/repairSenderPhotoOrphans";
import type { SenderPhotoRows } from "../lib/senderAvatars/photoFetchQueue";
import { loadSettings } from "../settings/settingsAccess";
import { useInboxStore } from "../stores/inboxStore";
import { useSenderPhotoStore } from "../stores/senderPhotoStore";
import { getBlobStore } from "../sync/blobStoreRegistry";

const MEMORY_TTL_MS = 7 * 86_400_000;
const EVICTION_INTERVAL_MS = 5 * 60_000;

/** The stored setting names the favicon service when present (even empty); the build's address otherwise. */
export const FAVICON_SERVICE_SETTING = "faviconServiceBase";

let started: Promise<void> | null = null;
let evictionTimer: ReturnType<typeof setInterval> | null = null;

async function faviconServiceBase(): Promise<string> {
  const stored = await loadSettings().catch(() => ({}) as Record<string, unknown>);
  const configured = stored[FAVICON_SERVICE_SETTING];
  return checkedIconServiceBase(
    typeof configured === "string" ? configured : import.meta.env.VITE_CORVANTA_FAVICON_BASE,
  );
}

async function displayableUri(blobStore: BlobStore, sha: string): Promise<string | null> {
  const fileUri = await blobStore.getFileUri(sha);
  if (fileUri) return fileUri;
  const content = await blobStore.get(sha);
  if (!content || !("bytes" in content)) return null;
  return `data:${content.contentType};base64,${bytesToBase64(content.bytes)}`;
}

async function hydrateSenderPhotoStore(repo: Database["senderPhotos"], blobStore: BlobStore): Promise<void> {
  await repairSenderPhotoOrphans(repo, blobStore);
  const rows = (await Promise.all(SENDER_PHOTO_SOURCES.map((source) => repo.listAll(source)))).flat();
  useSenderPhotoStore.getState().hydrate(rows);
  evictionTimer ??= setInterval(
    () => useSenderPhotoStore.getState().evictOlderThan(Date.now() - MEMORY_TTL_MS),
    EVICTION_INTERVAL_MS,
  );
}

async function start(): Promise<void> {
  const repo = getDatabase().senderPhotos;
  const blobStore = getBlobStore();
  const rows: SenderPhotoRows = {
    lookup: (source, key) => repo.lookup(source, key),
    upsert: async (source, key, sha, fetchedAt) => {
      await repo.upsert(source, key, sha, fetchedAt);
      useSenderPhotoStore.getState().upsert(source, key, { sha, fetchedAt });
    },
  };
  const base = await faviconServiceBase();
  const isEnabled = () => useInboxStore.getState().senderAvatars;
  const shared = { rows, blobs: blobStore, isEnabled };
  // Neither adapter kind exists on this platform yet: lookups through them find no adapter and fetch nothing.
  setAvatarFetchers({
    domain: new DomainIconFetcher({ ...shared, fetch: getPlatformFetch(), serviceBase: () => base }),
    googlePerson: new GooglePeoplePhotoFetcher({ ...shared, adapterFor: () => null }),
    owaUser: new OwaUserPhotoFetcher({ ...shared, adapterFor: () => null }),
  });
  setBlobUriResolver((sha) => displayableUri(blobStore, sha));
  void hydrateSenderPhotoStore(repo, blobStore).catch((error: unknown) =>
    console.warn("[senderAvatars] hydrateSenderPhotoStore failed (non-fatal):", error),
  );
}

/** Start-up: the fetchers, the blob URI resolver and the in-memory store; once per page. */
export function initSenderAvatars(): Promise<void> {
  started ??= start().catch((error: unknown) => {
    started = null;
    throw error;
  });
  return started;
}

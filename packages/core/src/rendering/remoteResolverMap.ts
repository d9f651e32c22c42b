import { EMPTY_BLOB_SHA } from "../utils/emptyBlob";
import { bytesToDataUrl, sniffImageMime } from "./imageBytes";
import { extractRemoteImageUrls } from "./remoteImages";
import type { ResolvedBlob } from "./remoteImages";

/** The cached remote images of an account (the database's remote image cache). */
export interface RemoteImageCache {
  /** The cached rows of `urls` by URL; URLs not cached are absent. */
  getMany(
    accountId: string,
    urls: readonly string[],
  ): Promise<ReadonlyMap<string, { blobRef: string; contentType?: string | null }>>;
  touch(accountId: string, url: string): Promise<void>;
}

/** Bytes by content hash. */
export interface ImageBlobSource {
  /** A file URI the frame could load directly, when the store keeps files. */
  fileUri?(blobRef: string): Promise<string | null>;
  read(blobRef: string): Promise<Uint8Array | null>;
}

export interface RemoteResolverDeps {
  remoteImages: RemoteImageCache;
  blobs: ImageBlobSource;
  /**
   * Only `data:` URLs: a blocked message's frame admits nothing else, and a
   * file URL there would show a broken image.
   */
  inlineOnly?: boolean;
}

async function resolveOne(
  url: string,
  row: { blobRef: string; contentType?: string | null },
  accountId: string,
  deps: RemoteResolverDeps,
): Promise<ResolvedBlob | null> {
  if (row.blobRef === EMPTY_BLOB_SHA) return null;
  await deps.remoteImages.touch(accountId, url).catch(() => undefined);
  if (!deps.inlineOnly && deps.blobs.fileUri) {
    const fileUri = await deps.blobs.fileUri(row.blobRef);
    if (fileUri) return { kind: "file-url", url: fileUri };
  }
  const bytes = await deps.blobs.read(row.blobRef);
  if (!bytes || bytes.length === 0) return null;
  const mime = sniffImageMime(bytes) ?? (row.contentType?.startsWith("image/") ? row.contentType : null);
  return mime ? { kind: "inline-data-url", url: bytesToDataUrl(bytes, mime) } : null;
}

/**
 * Cached copies of the body's remote images, by URL; a URL that fails is
 * only left out. The cache is read for all URLs together: a newsletter
 * names hundreds of images, and a read each queued them all before the
 * message's other reads.
 */
export async function buildRemoteResolverMap(
  html: string,
  accountId: string,
  deps: RemoteResolverDeps,
): Promise<Map<string, ResolvedBlob>> {
  const map = new Map<string, ResolvedBlob>();
  const urls = extractRemoteImageUrls(html);
  if (urls.length === 0) return map;
  const rows = await deps.remoteImages.getMany(accountId, urls).catch(() => new Map());
  await Promise.all(
    [...rows].map(async ([url, row]) => {
      const resolved = await resolveOne(url, row, accountId, deps).catch(() => null);
      if (resolved) map.set(url, resolved);
    }),
  );
  return map;
}

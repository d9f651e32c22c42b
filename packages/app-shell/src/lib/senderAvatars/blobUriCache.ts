type BlobUriResolver = (sha: string) => Promise<string | null>;

let resolver: BlobUriResolver | null = null;
const cached = new Map<string, string>();
const resolving = new Map<string, Promise<string | null>>();
const listeners = new Set<() => void>();

/** How a blob's hash becomes something an <img> can show; start-up registers it. */
export function setBlobUriResolver(next: BlobUriResolver | null): void {
  resolver = next;
}

export function getCachedBlobUri(sha: string): string | null {
  return cached.get(sha) ?? null;
}

/** The displayable URI of a blob, at most one resolution in flight per hash. */
export function resolveBlobUri(sha: string): Promise<string | null> {
  const known = cached.get(sha);
  if (known) return Promise.resolve(known);
  const running = resolving.get(sha);
  if (running) return running;
  if (!resolver) return Promise.resolve(null);
  const resolution = resolver(sha)
    .catch(() => null)
    .then((uri) => {
      if (uri) primeBlobUriCache([[sha, uri]]);
      return uri;
    })
    .finally(() => resolving.delete(sha));
  resolving.set(sha, resolution);
  return resolution;
}

export function primeBlobUriCache(entries: Iterable<readonly [string, string]>): void {
  for (const [sha, uri] of entries) cached.set(sha, uri);
  for (const listener of [...listeners]) listener();
}

/** Called whenever a URI lands in the cache. */
export function onBlobUriCached(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Between tests. */
export function resetBlobUriCache(): void {
  resolver = null;
  cached.clear();
  resolving.clear();
}

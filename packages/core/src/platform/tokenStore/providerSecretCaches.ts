// Device-local caches of derived provider keys. A cache that does not read
// back as its own shape is a miss (null), never an error: it is rebuilt.

export interface TutaKeyCache {
  version: 1;
  saltBase64: string;
  keyBase64: string;
  [field: string]: unknown;
}

export interface ProtonKeyPassCache {
  version: 1;
  /** Key id, ":" and base64 salt → derived key passphrase. */
  byKey: Record<string, string>;
}

export interface ProtonProfileCache {
  version: 1;
  user: unknown;
  keySalts: Record<string, unknown>;
  [field: string]: unknown;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function parseVersion1(text: string | null): Record<string, unknown> | null {
  if (!text) return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return isObject(parsed) && parsed.version === 1 ? parsed : null;
  } catch {
    return null;
  }
}

export function readTutaKeyCache(text: string | null): TutaKeyCache | null {
  const cache = parseVersion1(text);
  if (!cache || typeof cache.saltBase64 !== "string" || typeof cache.keyBase64 !== "string") return null;
  return cache as TutaKeyCache;
}

export function readProtonKeyPassCache(text: string | null): ProtonKeyPassCache | null {
  const cache = parseVersion1(text);
  return cache && isObject(cache.byKey) ? (cache as unknown as ProtonKeyPassCache) : null;
}

export function readProtonProfileCache(text: string | null): ProtonProfileCache | null {
  const cache = parseVersion1(text);
  return cache && cache.user !== undefined && isObject(cache.keySalts) ? (cache as ProtonProfileCache) : null;
}

const LOOPBACK_HOSTS = new Set(["127.0.0.1", "[::1]", "localhost"]);

/**
 * Why a backend base must not be used, or null when it may. The backend gets
 * the session token and the device id, so it is reached over HTTPS only; plain
 * HTTP is accepted for loopback, which never leaves the machine (development
 * backends, tests).
 */
export function insecureBaseReason(base: string): string | null {
  let url: URL;
  try {
    url = new URL(base);
  } catch {
    return `[api] backend base is not a URL: ${base}`;
  }
  if (url.protocol === "https:") return null;
  if (url.protocol === "http:" && LOOPBACK_HOSTS.has(url.hostname)) return null;
  return `[api] refusing ${url.origin}: the backend is reached over HTTPS only`;
}

/** A path must stay under the base: "@evil.example" appended to an origin would change the host. */
export function unsafePathReason(path: string): string | null {
  return path.startsWith("/") ? null : `[api] backend paths begin with "/": ${path}`;
}

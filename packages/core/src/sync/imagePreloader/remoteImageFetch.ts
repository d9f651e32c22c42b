/** The largest remote image kept: 5 MiB. */
export const MAX_REMOTE_IMAGE_BYTES = 5 * 1024 * 1024;

/** Sent with every preload, so image hosts answer as they would a common browser. */
export const PRELOAD_USER_AGENT =
  "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15";

const UNTYPED = new Set(["", "application/octet-stream", "application/binary", "binary/octet-stream"]);

const startsWith = (bytes: Uint8Array, prefix: readonly number[], at = 0) =>
  prefix.every((value, index) => bytes[at + index] === value);

/** The image type the bytes announce by their first bytes, or null. */
export function sniffImageType(bytes: Uint8Array): string | null {
  if (startsWith(bytes, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return "image/png";
  if (startsWith(bytes, [0xff, 0xd8, 0xff])) return "image/jpeg";
  if (startsWith(bytes, [0x47, 0x49, 0x46, 0x38])) return "image/gif";
  if (startsWith(bytes, [0x52, 0x49, 0x46, 0x46]) && startsWith(bytes, [0x57, 0x45, 0x42, 0x50], 8))
    return "image/webp";
  if (startsWith(bytes, [0x42, 0x4d])) return "image/bmp";
  if (startsWith(bytes, [0x00, 0x00, 0x01, 0x00])) return "image/x-icon";
  return null;
}

export interface FetchedImage {
  bytes: Uint8Array;
  contentType: string;
}

const usable = (response: Response) => response.ok && response.status !== 204;

/** One image: HEAD for its size, then GET; null for anything that is not an image of at most 5 MiB. */
export async function fetchRemoteImage(fetchImpl: typeof fetch, url: string): Promise<FetchedImage | null> {
  const init: RequestInit = {
    credentials: "omit",
    referrerPolicy: "no-referrer",
    headers: { "User-Agent": PRELOAD_USER_AGENT },
  };
  try {
    const head = await fetchImpl(url, { ...init, method: "HEAD" });
    if (!usable(head) || Number(head.headers.get("content-length") ?? 0) > MAX_REMOTE_IMAGE_BYTES)
      return null;
    const response = await fetchImpl(url, { ...init, method: "GET" });
    if (!usable(response)) return null;
    const bytes = new Uint8Array(await response.arrayBuffer());
    if (bytes.length === 0 || bytes.length > MAX_REMOTE_IMAGE_BYTES) return null;
    const declared = (response.headers.get("content-type") ?? "").split(";")[0]?.trim().toLowerCase() ?? "";
    const contentType = UNTYPED.has(declared) ? sniffImageType(bytes) : declared;
    return contentType?.startsWith("image/") ? { bytes, contentType } : null;
  } catch {
    return null;
  }
}

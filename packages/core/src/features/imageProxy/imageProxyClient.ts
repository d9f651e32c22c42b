/** The image proxy's answer: each original URL's signed proxy URL, valid until `expiresAt` (Unix seconds). */
export interface SignedUrls {
  signed: Record<string, string>;
  expiresAt: number;
}

export interface ImageProxyClientOptions {
  baseUrl: string;
  getSessionToken: () => Promise<string | null>;
  fetchImpl: typeof fetch;
}

export interface ImageProxyClient {
  /** Null for every failure: the caller decides what an unsigned image means. */
  signUrls(urls: readonly string[]): Promise<SignedUrls | null>;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function parseSigned(body: unknown): SignedUrls | null {
  if (!isRecord(body) || !isRecord(body.signed) || typeof body.expiresAt !== "number") return null;
  const signed: Record<string, string> = {};
  for (const [url, proxied] of Object.entries(body.signed))
    if (typeof proxied === "string") signed[url] = proxied;
  return { signed, expiresAt: body.expiresAt };
}

/** Signs a message's remote image URLs through the backend, one request per call. */
export function createImageProxyClient(options: ImageProxyClientOptions): ImageProxyClient {
  const endpoint = `${options.baseUrl.replace(/\/+$/, "")}/api/img-proxy/sign`;
  return {
    async signUrls(urls) {
      if (urls.length === 0) return { signed: {}, expiresAt: 0 };
      try {
        const token = await options.getSessionToken();
        if (!token) return null;
        const response = await options.fetchImpl(endpoint, {
          method: "POST",
          headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
          body: JSON.stringify({ urls }),
        });
        if (!response.ok) return null;
        return parseSigned(await response.json());
      } catch {
        return null;
      }
    },
  };
}

let registered: ImageProxyClient | null = null;

export function setImageProxyClient(client: ImageProxyClient | null): void {
  registered = client;
}

/** Null until start-up registered one. */
export function getImageProxyClient(): ImageProxyClient | null {
  return registered;
}

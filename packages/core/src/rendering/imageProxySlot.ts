/** Signs remote image URLs for the backend's image proxy; null when the proxy cannot be used now. */
export interface ImageProxyClient {
  signUrls(urls: readonly string[]): Promise<Record<string, string> | null>;
}

let client: ImageProxyClient | null = null;

export function registerImageProxyClient(next: ImageProxyClient | null): void {
  client = next;
}

export function getImageProxyClient(): ImageProxyClient | null {
  return client;
}

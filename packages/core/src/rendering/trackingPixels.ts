/**
 * Open-tracking pixels the program itself adds to sent mail point at these
 * base URLs; the tracking service registers them. Our own pixel in a copy
 * we read back must not count as the recipient's open.
 */
let trackingBaseUrls: readonly string[] = [];

export function registerTrackingBaseUrls(urls: readonly string[]): void {
  trackingBaseUrls = urls.filter((url) => url.trim() !== "");
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** The body without `img` tags whose source starts with a registered tracking base URL. */
export function stripOwnTrackingPixels(html: string, baseUrls: readonly string[] = trackingBaseUrls): string {
  if (baseUrls.length === 0) return html;
  const bases = baseUrls.map(escapeRegExp).join("|");
  return html.replace(new RegExp(String.raw`<img\b[^>]*\ssrc\s*=\s*["']?\s*(?:${bases})[^>]*>`, "gi"), "");
}

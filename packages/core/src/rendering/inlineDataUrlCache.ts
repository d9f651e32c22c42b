const LIMIT = 100;

/**
 * `data:` URLs of inline parts already shown this session, so reopening a
 * message or quoting it in a reply does not fetch its images again. Least
 * recently used entries go first.
 */
const entries = new Map<string, string>();

export const inlineDataUrlKey = (accountId: string, messageId: string, attachmentId: string) =>
  `${accountId}|${messageId}|${attachmentId}`;

export function getCachedInlineDataUrl(key: string): string | undefined {
  const url = entries.get(key);
  if (url !== undefined) {
    entries.delete(key);
    entries.set(key, url);
  }
  return url;
}

export function cacheInlineDataUrl(key: string, url: string): void {
  entries.delete(key);
  entries.set(key, url);
  while (entries.size > LIMIT) {
    const oldest = entries.keys().next().value;
    if (oldest === undefined) break;
    entries.delete(oldest);
  }
}

export function clearInlineDataUrlCache(): void {
  entries.clear();
}

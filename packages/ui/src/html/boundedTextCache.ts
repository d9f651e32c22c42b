/**
 * Answers of a costly text-to-text step for the texts given to it last. The
 * steps of showing a body (sanitising it, scrubbing the frame's document) are
 * most of its open (DOMPurify alone takes over a second on a 2 MB
 * newsletter), and each answer depends only on its input, so going back to a
 * message just read reuses them. Bounded by entries and by the characters
 * held, so a few very large bodies cannot keep memory.
 */

export interface TextCacheOptions {
  /** The step: the same input always gives the same answer. */
  derive(text: string): string;
  maxEntries: number;
  /** Input and output characters held at most; a text larger than this is never kept. */
  maxChars: number;
}

export type TextCache = (text: string) => string;

export function createTextCache(options: TextCacheOptions): TextCache {
  // A Map keeps insertion order: the first entry is the one used longest ago.
  const entries = new Map<string, string>();
  let heldChars = 0;

  const forget = (text: string, answer: string) => {
    entries.delete(text);
    heldChars -= text.length + answer.length;
  };

  return (text) => {
    const known = entries.get(text);
    if (known !== undefined) {
      // Used now: to the back of the order.
      entries.delete(text);
      entries.set(text, known);
      return known;
    }
    const answer = options.derive(text);
    // Too large to keep at all: it would push every other text out and then go itself.
    if (text.length + answer.length > options.maxChars) return answer;
    entries.set(text, answer);
    heldChars += text.length + answer.length;
    for (const [oldest, older] of entries) {
      if (entries.size <= options.maxEntries && heldChars <= options.maxChars) break;
      forget(oldest, older);
    }
    return answer;
  };
}

export interface SanitizedBodyCacheOptions {
  /** The sanitiser: the same input and flag always give the same answer. */
  sanitize(html: string, remoteAllowed: boolean): string;
  maxEntries: number;
  maxChars: number;
}

export type SanitizedBodyCache = (html: string, remoteAllowed: boolean) => string;

/** The display sanitiser's answers, one entry for each body and remote-content choice. */
export function createSanitizedBodyCache(options: SanitizedBodyCacheOptions): SanitizedBodyCache {
  const { sanitize, maxEntries, maxChars } = options;
  const byChoice = createTextCache({
    derive: (key) => sanitize(key.slice(1), key.startsWith("1")),
    maxEntries,
    maxChars,
  });
  return (html, remoteAllowed) => byChoice(`${remoteAllowed ? "1" : "0"}${html}`);
}

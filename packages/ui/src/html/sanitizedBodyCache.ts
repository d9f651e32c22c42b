/**
 * The display sanitiser's answers for the bodies shown last. Sanitising is
 * most of a body's open (DOMPurify takes over a second on a 2 MB
 * newsletter), and its answer depends only on the HTML and whether remote
 * content is blocked, so going back to a message just read reuses it.
 * Bounded by entries and by the characters held, so a few very large bodies
 * cannot keep memory.
 */

export interface SanitizedBodyCacheOptions {
  /** The sanitiser: the same input and flag always give the same answer. */
  sanitize(html: string, remoteAllowed: boolean): string;
  maxEntries: number;
  /** Input and output characters held at most; a body larger than this is never kept. */
  maxChars: number;
}

interface Entry {
  /** The answer for each remote-content choice seen. */
  answers: Map<boolean, string>;
  chars: number;
}

export type SanitizedBodyCache = (html: string, remoteAllowed: boolean) => string;

export function createSanitizedBodyCache(options: SanitizedBodyCacheOptions): SanitizedBodyCache {
  // A Map keeps insertion order: the first entry is the one used longest ago.
  const entries = new Map<string, Entry>();
  let heldChars = 0;

  const forget = (html: string, entry: Entry) => {
    entries.delete(html);
    heldChars -= entry.chars;
  };

  return (html, remoteAllowed) => {
    const entry = entries.get(html);
    const known = entry?.answers.get(remoteAllowed);
    if (entry) {
      // Used now: to the back of the order.
      entries.delete(html);
      entries.set(html, entry);
    }
    if (known !== undefined) return known;
    const answer = options.sanitize(html, remoteAllowed);
    const kept = entry ?? { answers: new Map<boolean, string>(), chars: html.length };
    if (!entry) {
      entries.set(html, kept);
      heldChars += html.length;
    }
    kept.answers.set(remoteAllowed, answer);
    kept.chars += answer.length;
    heldChars += answer.length;
    // Too large to keep at all: it would push every other body out and then go itself.
    if (kept.chars > options.maxChars) forget(html, kept);
    for (const [oldest, older] of entries) {
      if (entries.size <= options.maxEntries && heldChars <= options.maxChars) break;
      forget(oldest, older);
    }
    return answer;
  };
}

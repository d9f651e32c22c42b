/** Reply and forward prefixes of the languages mail clients commonly write. */
export const REPLY_FORWARD_PREFIXES = [
  "re",
  "res",
  "rif",
  "rv",
  "r",
  "fwd",
  "fw",
  "i",
  "tr",
  "sv",
  "aw",
  "wg",
  "antw",
  "vs",
  "vb",
  "vl",
  "odp",
  "ynt",
  "enc",
] as const;

const MAX_PASSES = 16;
// A prefix counts only with its colon, so "Reading" or "Response time" stay whole.
const PREFIX = new RegExp(`^(?:${REPLY_FORWARD_PREFIXES.join("|")})(?:\\[\\d+\\]|\\(\\d+\\))?\\s*:\\s*`, "i");
const LEADING_TAG = /^\[[^\]]*\]\s*/;

/** The subject a conversation shares: without reply prefixes or list tags, in lower case. */
export function normalizeSubject(subject: string): string {
  let current = subject;
  for (let pass = 0; pass < MAX_PASSES; pass++) {
    const next = current.replace(PREFIX, "").replace(LEADING_TAG, "");
    if (next === current) break;
    current = next;
  }
  return current.trim().replace(/\s+/g, " ").toLowerCase();
}

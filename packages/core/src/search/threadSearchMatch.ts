import { ftsPrefix, hasLetterOrDigit } from "./ftsText";

/**
 * The thread index's MATCH text: every word of the raw query required, each
 * a quoted phrase whose last token matches as a prefix. The tokenizer splits
 * the inside of each phrase, so an address, a hyphenated word or a stray
 * quote is never query syntax. Null when no word has a letter or digit.
 */
export function toThreadSearchMatch(raw: string): string | null {
  const terms = raw
    .split(/\s+/)
    .map((term) => term.replaceAll('"', ""))
    .filter(hasLetterOrDigit);
  return terms.length === 0 ? null : terms.map(ftsPrefix).join(" ");
}
